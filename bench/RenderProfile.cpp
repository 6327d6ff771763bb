// Renders a scene for a number of seconds in one function, so an instruction
// counter can measure exactly the rendering:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*renderSeconds*' \
//       kiv_render_profile 2 [voices|full|silence|NOTES]
#include "BenchmarkScene.h"

#include <cstdlib>
#include <iostream>

namespace
{
__attribute__ ((noinline)) void renderSeconds (BenchmarkScene& scene, double seconds)
{
    const int blocks = (int) (seconds * scene.settings.sampleRate / scene.settings.blockSize);
    for (int i = 0; i < blocks; ++i)
        scene.renderBlock();
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 2.0;
    const std::string load = argc > 2 ? argv[2] : "voices";
    juce::ScopedJuceInitialiser_GUI juce;
    const int notes = load == "silence" ? 0 : (load == "voices" || load == "full" ? 12 : std::atoi (load.c_str()));
    BenchmarkScene scene ({ 48000.0, notes, load == "full", 512 });
    renderSeconds (scene, seconds);
    std::cout << "rendered " << seconds << " s at 48 kHz, " << scene.countSoundingVoices() << " voices sounding\n";
    return 0;
}
