// pebble-sounds: synthesises one sound from its text recipe into a 16-bit mono WAV file
// (the asset build encodes it as Ogg Vorbis). docs/sound.md describes the recipes.
#include <cstdio>
#include <string>

#include "tools/sounds/SoundRecipe.h"
#include "tools/sounds/SoundSynth.h"
#include "tools/sounds/WavFile.h"

namespace {

constexpr std::size_t kMaxRecipeBytes = 1 << 20;

// Refuses a file over the limit without reading it whole: the loop stops once text has passed
// kMaxRecipeBytes, by at most one buffer. Exactly 1048576 bytes are still accepted.
bool readText(const char* path, std::string& text) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kMaxRecipeBytes) text.append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked before fclose.
    const bool good = !std::ferror(file) && text.size() <= kMaxRecipeBytes;
    std::fclose(file);
    return good;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pebble-sounds RECIPE.txt OUTPUT.wav\n", stderr);
        return 2;
    }
    std::string text;
    if (!readText(argv[1], text)) {
        std::fprintf(stderr, "pebble-sounds: cannot read %s (missing, unreadable or over 1 MiB)\n", argv[1]);
        return 1;
    }
    // The notes point into this recipe's own instruments, so parsed has to stay alive while
    // synthesise runs.
    const sounds::RecipeParse parsed = sounds::parseRecipe(text);
    if (!parsed.recipe) {
        // An error that starts with a line number is joined on as in RECIPE.txt:2: and so on; the
        // others follow a colon and a space.
        const bool hasLine = !parsed.error.empty() && parsed.error[0] >= '0' && parsed.error[0] <= '9';
        std::fprintf(stderr, "pebble-sounds: %s%s%s\n", argv[1], hasLine ? ":" : ": ", parsed.error.c_str());
        return 1;
    }
    std::string error;
    if (!sounds::writeWav(argv[2], sounds::synthesise(*parsed.recipe), parsed.recipe->sampleRate, &error)) {
        std::fprintf(stderr, "pebble-sounds: cannot write %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
