// The Standalone where JACK owns the audio: started under a virtual display
// on a JACK server of the test's own (other test runs may have theirs), it
// appears as a JACK client with two audio outputs; where the machine has an
// ALSA sequencer, a note sent to its MIDI input is heard.

#include "SpawnedProcess.h"
#include "TemporaryFolder.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
const std::string clientName = "KIV Sorvik-V2 Plugin";
constexpr auto limit = std::chrono::seconds (60); // generous: a loaded machine starts programs slowly

bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

// A JACK client of the test: lists the server's ports and keeps the peak of
// what reaches its two inputs.
class JackListener
{
public:
    explicit JackListener (const std::string& server)
    {
        jack_status_t status {};
        client = jack_client_open ("kiv-test-listener", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                   server.c_str());
    }

    ~JackListener()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isOpen() const { return client != nullptr; }

    std::vector<std::string> ports (const std::string& pattern, unsigned long flags) const
    {
        std::vector<std::string> names;
        if (const char** found = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags))
        {
            for (const char** name = found; *name != nullptr; ++name)
                names.emplace_back (*name);
            jack_free (found);
        }
        return names;
    }

    // Listens from now on to the given output ports.
    bool listenTo (const std::vector<std::string>& outputs)
    {
        jack_set_process_callback (client, process, this);
        for (size_t i = 0; i < inputs.size(); ++i)
            inputs[i] = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsInput, 0);
        if (jack_activate (client) != 0)
            return false;
        for (size_t i = 0; i < inputs.size() && i < outputs.size(); ++i)
            if (jack_connect (client, outputs[i].c_str(), jack_port_name (inputs[i])) != 0)
                return false;
        return true;
    }

    float peak() const { return heard.load(); }

private:
    static int process (jack_nframes_t frames, void* self)
    {
        auto& listener = *static_cast<JackListener*> (self);
        float blockPeak = 0.0f;
        for (auto* port : listener.inputs)
        {
            const auto* samples = static_cast<const float*> (jack_port_get_buffer (port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                blockPeak = std::max (blockPeak, std::abs (samples[i]));
        }
        if (blockPeak > listener.heard.load())
            listener.heard.store (blockPeak);
        return 0;
    }

    jack_client_t* client = nullptr;
    std::array<jack_port_t*, 2> inputs {};
    std::atomic<float> heard { 0.0f };
};

// A MIDI keyboard on the ALSA sequencer, as a port others can read from.
class SequencerKeyboard
{
public:
    SequencerKeyboard()
    {
        if (snd_seq_open (&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) != 0)
        {
            sequencer = nullptr;
            return;
        }
        snd_seq_set_client_name (sequencer, name);
        port = snd_seq_create_simple_port (sequencer, name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }

    ~SequencerKeyboard()
    {
        if (sequencer != nullptr)
            snd_seq_close (sequencer);
    }

    bool isOpen() const { return sequencer != nullptr && port >= 0; }

    // How JUCE names the port in its settings.
    std::string identifier() const
    {
        return std::to_string (snd_seq_client_id (sequencer)) + "-" + std::to_string (port);
    }

    void noteOn (int note)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear (&event);
        snd_seq_ev_set_source (&event, port);
        snd_seq_ev_set_subs (&event);
        snd_seq_ev_set_direct (&event);
        snd_seq_ev_set_noteon (&event, 0, note, 100);
        snd_seq_event_output_direct (sequencer, &event);
    }

    static constexpr const char* name = "kiv-test-keys";

private:
    snd_seq_t* sequencer = nullptr;
    int port = -1;
};

// The Standalone's own settings file, choosing JACK and, when given, a MIDI input.
void writeStandaloneSettings (const std::filesystem::path& home, const SequencerKeyboard* keyboard)
{
    std::filesystem::create_directories (home / ".config");
    std::ofstream settings (home / ".config" / (clientName + ".settings"));
    settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n"
             << "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                "audioInputDeviceName=\"system\">\n";
    if (keyboard != nullptr)
        settings << "      <MIDIINPUT name=\"" << SequencerKeyboard::name << "\" identifier=\""
                 << keyboard->identifier() << "\"/>\n";
    settings << "    </DEVICESETUP>\n  </VALUE>\n</PROPERTIES>\n";
}
} // namespace

TEST (Standalone, PlaysThroughJack)
{
    const TemporaryFolder folder;
    const auto server = "kiv-test-" + std::to_string (getpid());
    const std::map<std::string, std::string> jackEnvironment { { "JACK_DEFAULT_SERVER", server },
                                                               { "JACK_NO_AUDIO_RESERVATION", "1" },
                                                               { "JACK_NO_START_SERVER", "1" } };

    SpawnedProcess jack ({ "jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256" },
                         folder.path(), folder / "jackd.out", folder / "jackd.err", jackEnvironment);
    std::unique_ptr<JackListener> listener;
    ASSERT_TRUE (waitFor (
        [&]
        {
            listener = std::make_unique<JackListener> (server);
            return listener->isOpen() || jack.hasEnded();
        }))
        << "no JACK server \"" << server << "\" within the limit";
    ASSERT_TRUE (listener->isOpen()) << "jackd ended early";

    const bool hasSequencer = std::filesystem::exists ("/dev/snd/seq");
    std::unique_ptr<SequencerKeyboard> keyboard;
    if (hasSequencer)
    {
        keyboard = std::make_unique<SequencerKeyboard>();
        ASSERT_TRUE (keyboard->isOpen()) << "the ALSA sequencer is there but takes no client";
    }
    writeStandaloneSettings (folder.path(), keyboard.get());

    SpawnedProcess standalone ({ KIV_STANDALONE }, folder.path(), folder / "standalone.out", folder / "standalone.err",
                               jackEnvironment);
    const auto pattern = "^" + clientName + ":";
    std::vector<std::string> outputs;
    EXPECT_TRUE (waitFor (
        [&]
        {
            outputs = listener->ports (pattern, JackPortIsOutput);
            return outputs.size() >= 2 || standalone.hasEnded();
        }))
        << "the Standalone did not appear as a JACK client";
    ASSERT_FALSE (standalone.hasEnded()) << "the Standalone ended";
    EXPECT_EQ (outputs, (std::vector<std::string> { clientName + ":out_1", clientName + ":out_2" }));

    if (! hasSequencer)
    {
        std::cout << "Skipped the MIDI part: this machine has no ALSA sequencer (/dev/snd/seq)." << std::endl;
    }
    else
    {
        ASSERT_TRUE (listener->listenTo (outputs));
        // Notes until one is heard: the Standalone connects its MIDI input once its audio runs.
        EXPECT_TRUE (waitFor (
            [&]
            {
                keyboard->noteOn (60);
                std::this_thread::sleep_for (std::chrono::milliseconds (200));
                return listener->peak() > 0.01f;
            }))
            << "no note was heard; peak " << listener->peak();
    }

    // The test's own client leaves first, while nothing else changes on the
    // server: libjack can deadlock closing a client while the server tells
    // it of another client's leaving.
    listener.reset();
    standalone.stop();
    jack.stop();
}
