// Renders the full-load scene for a number of seconds in one function, so an
// instruction counter can measure exactly the rendering:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='renderSeconds*' kiv_render_profile 2
#include "BenchmarkScene.h"

#include <cstdlib>
#include <iostream>

namespace
{
__attribute__ ((noinline)) void renderSeconds (BenchmarkScene& scene, double seconds)
{
    const int blocks = (int) (seconds * scene.sampleRate / BenchmarkScene::blockSize);
    for (int i = 0; i < blocks; ++i)
        scene.renderBlock();
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 2.0;
    const bool fullLoad = argc > 2 && std::string (argv[2]) == "full";
    juce::ScopedJuceInitialiser_GUI juce;
    BenchmarkScene scene (48000.0, fullLoad);
    renderSeconds (scene, seconds);
    std::cout << "rendered " << seconds << " s at 48 kHz, " << scene.countSoundingVoices() << " voices sounding\n";
    return 0;
}
