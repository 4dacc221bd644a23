// Backend resources that outlive their backend. Shader programs and render targets keep
// backend handles across frames and may outlive the renderer that made them (a renderer
// replaced, one test after another). Each such holder registers while it lives; when a
// backend goes away it tells them all, and each forgets the handles it had from it, so
// that nothing is released into a dead backend and the next backend makes its own.
// Textures do not use this: the Renderer tracks the textures it uploaded.
#pragma once

namespace engine {

class RenderBackend;

class BackendResourceHolder {
public:
    virtual ~BackendResourceHolder();
    BackendResourceHolder(const BackendResourceHolder&) = delete;
    BackendResourceHolder& operator=(const BackendResourceHolder&) = delete;

    // Drops (without releasing) every handle that came from `backend`.
    virtual void forgetBackend(const RenderBackend& backend) = 0;

protected:
    BackendResourceHolder();
};

// Called by a renderer (and a backend) about to go away, while it still exists.
void forgetBackendResources(const RenderBackend& backend);

}  // namespace engine
