// The browser lets a page sound only after a gesture: the first pointer, touch or key on
// the page resumes the game's audio context (emscripten's OpenAL makes it). While the
// page is hidden the game pauses its sounds and suspends the context itself.
(function () {
  function audioContext() {
    return typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx : null;
  }
  function resume() {
    const context = audioContext();
    if (context && context.state === "suspended" && !document.hidden) context.resume();
  }
  for (const type of ["pointerdown", "mousedown", "touchstart", "keydown"]) {
    document.addEventListener(type, resume, { capture: true, passive: true });
  }
  // "running", "suspended" or "none" (no sound device), for tests and debugging.
  if (window.pebble) {
    window.pebble.audioState = () => {
      const context = audioContext();
      return context ? context.state : "none";
    };
  }
})();
