/*
 * Turns the command line into one RenderOptions value, or into an error message and no value.
 * parse reads the arguments from left to right and hands numbers to parseNumber, note lists to
 * parseNoteList and seeds to the plugin's own seed reader. The first argument that fails ends the
 * parse, so a half-filled set of options never reaches the caller. Options that hold one value
 * keep the last one given, while notes and parameter overrides add up in the order given. Whether
 * an output file is needed is decided only after the last argument.
 */
#include "RenderOptions.h"

#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// Filters the characters first because getDoubleValue gives 0 for text without a number, which
// would pass for a real 0. The filter also turns away words such as "nan" and "inf". When it
// fails, result keeps its old value.
bool parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return false;

    result = trimmed.getDoubleValue();
    // An exponent too large for a double can still come out as infinity, and the range checks of
    // the callers count on a finite number.
    return std::isfinite (result);
}
} // namespace

bool RenderOptions::parseNoteList (const juce::String& text, std::vector<Note>& notes)
{
    for (auto item : juce::StringArray::fromTokens (text, ",", ""))
    {
        item = item.trim();

        // Skips the gaps left by doubled or trailing commas, so "60:0:1," is one note.
        if (item.isEmpty())
            continue;

        Note note;

        if (item.containsChar ('/'))
        {
            double channel = 1;
            if (! parseNumber (item.fromLastOccurrenceOf ("/", false, false), channel) || channel < 1 || channel > 16)
                return false;
            note.channel = (int) channel;
            item = item.upToLastOccurrenceOf ("/", false, false);
        }

        if (item.containsChar ('@'))
        {
            double velocity = 0;
            // Velocity 0 is refused because a MIDI note-on with velocity 0 means note-off.
            if (! parseNumber (item.fromLastOccurrenceOf ("@", false, false), velocity) || velocity <= 0 || velocity > 1)
                return false;
            note.velocity = (float) velocity;
            item = item.upToLastOccurrenceOf ("@", false, false);
        }

        const auto fields = juce::StringArray::fromTokens (item, ":", "");
        double number = 0, start = 0, length = 0;

        // The field count is tested first, so the three reads that follow have their fields. The
        // end of the note counts, not just its start: 3599.5 plus 0.5 is accepted, 3599.5 plus 1
        // is not. The size test runs before the append and includes notes from an earlier --notes,
        // so the vector stops at maximumNotes.
        if (fields.size() != 3 || ! parseNumber (fields[0], number) || ! parseNumber (fields[1], start)
            || ! parseNumber (fields[2], length) || number < 0 || number > 127 || number != std::floor (number)
            || start < 0 || length <= 0 || start + length > maximumSeconds || notes.size() >= maximumNotes)
            return false;

        note.noteNumber = (int) number;
        note.startSeconds = start;
        note.lengthSeconds = length;
        notes.push_back (note);
    }

    // A list of nothing but commas and blanks adds no note and fails if the vector was empty
    // before.
    return ! notes.empty();
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;

    // Moves the caller's index on to the value, so the loop's own ++i then steps past it. The
    // value is taken as it is, even when it looks like an option: "--out --quiet" names a file
    // "--quiet".
    auto valueAfter = [&] (int& index) -> std::optional<juce::String>
    {
        if (index + 1 >= args.size())
        {
            error = "missing value after " + args[index];
            return std::nullopt;
        }
        return args[++index];
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        double number = 0;

        // Returns at once, so help needs no --out and arguments after it are not looked at. A bad
        // argument before it still fails.
        if (arg == "--help" || arg == "-h")
        {
            options.showHelp = true;
            return options;
        }
        else if (arg == "--list-params")
        {
            options.listParameters = true;
        }
        else if (arg == "--quiet")
        {
            options.quiet = true;
        }
        else if (arg == "--midi" || arg == "--out" || arg == "--state" || arg == "--patch")
        {
            const auto value = valueAfter (i);
            if (! value)
                return std::nullopt;

            // Relative paths start at the working directory, while an absolute path replaces it.
            // Whether the file exists is not tested here.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
            if (arg == "--midi") options.midiFile = file;
            else if (arg == "--out") options.outputFile = file;
            else if (arg == "--patch") options.patchFile = file;
            else options.stateFile = file;
        }
        else if (arg == "--notes")
        {
            const auto value = valueAfter (i);
            if (! value)
                return std::nullopt;
            if (! parseNoteList (*value, options.notes))
            {
                error = "bad note list (note:start:length[@velocity][/channel], notes 0..127, velocity above 0 up to 1, "
                        "channel 1..16, every note ending by " + juce::String (maximumSeconds) + " s): " + *value;
                return std::nullopt;
            }
        }
        else if (arg == "--rate" || arg == "--block" || arg == "--seconds" || arg == "--tail" || arg == "--channels")
        {
            const auto value = valueAfter (i);
            if (! value)
                return std::nullopt;
            if (! parseNumber (*value, number))
            {
                error = "bad number after " + arg + ": " + *value;
                return std::nullopt;
            }

            // Name and range share one condition, so a value out of range matches no branch and
            // lands in the common error below: "--rate 4000" fails this line and every other name.
            // The ranges are tested before the casts to int, so "--block 0.5" is refused instead
            // of becoming 0.
            if (arg == "--rate" && number >= 8000 && number <= 768000) options.sampleRate = number;
            else if (arg == "--block" && number >= 1 && number <= 65536) options.blockSize = (int) number;
            else if (arg == "--seconds" && number > 0 && number <= maximumSeconds) options.durationSeconds = number;
            else if (arg == "--tail" && number >= 0 && number <= maximumTailSeconds) options.tailSeconds = number;
            else if (arg == "--channels" && (number == 1 || number == 2)) options.numChannels = (int) number;
            else
            {
                error = "value out of range for " + arg + ": " + *value;
                return std::nullopt;
            }
        }
        else if (arg == "--seed")
        {
            const auto value = valueAfter (i);
            if (! value)
                return std::nullopt;

            // The seed does not go through parseNumber because a double holds whole numbers
            // exactly only up to 2^53, and a seed may use all 64 bits.
            options.seed = PluginProcessor::parseRandomSeed (*value);
            if (! options.seed)
            {
                error = "bad seed after --seed (a whole number from 0 to 18446744073709551615, or 0x and hex digits): " + *value;
                return std::nullopt;
            }
        }
        else if (arg == "--set" || arg == "--set-normalised")
        {
            const auto value = valueAfter (i);
            if (! value)
                return std::nullopt;

            Override item;
            // Splits at the first "=", so the value may contain more of them: "id=a=b" gives the
            // value "a=b". The id is not looked up here.
            item.parameterId = value->upToFirstOccurrenceOf ("=", false, false).trim();
            item.normalised = arg == "--set-normalised";

            item.value = value->fromFirstOccurrenceOf ("=", false, false).trim();

            // The test for "=" stands apart because without one the whole text would become the
            // id.
            if (item.parameterId.isEmpty() || ! value->containsChar ('=') || item.value.isEmpty())
            {
                error = "expected id=value after " + arg + ": " + *value;
                return std::nullopt;
            }

            // Repeated ids are kept, in command-line order.
            options.overrides.push_back (item);
        }
        else
        {
            error = "unknown argument: " + arg;
            return std::nullopt;
        }
    }

    // Listing the parameters writes no file, so only a render needs --out. The test waits until
    // the loop is done because --out may stand anywhere.
    if (! options.listParameters && options.outputFile == juce::File())
    {
        error = "no output file (--out)";
        return std::nullopt;
    }

    return options;
}

// The defaults and limits in this text are typed by hand, so a change to the struct's values or to
// the ranges in parse has to be repeated here.
juce::String RenderOptions::getUsage()
{
    return "usage: osmira-render [options] --out file.wav\n"
           "  --midi file.mid        standard MIDI file to play\n"
           "  --notes LIST           notes as note:start:length[@velocity][/channel], seconds, comma-separated\n"
           "  --rate HZ              sample rate (48000)\n"
           "  --block N              host block size (512)\n"
           "  --channels 1|2         output channels (2)\n"
           "  --seconds S            length of the render, up to 3600 (default: end of the last note plus the tail)\n"
           "  --tail S               time after the last note, up to 600 (1)\n"
           "  --state file           host state blob to restore first\n"
           "  --patch file.xml       patch file to load (after --state, before --set)\n"
           "  --set id=value         set a parameter to one of its texts (MasterVolume=\"-3 dB\", LayerMode=Split,\n"
           "                         L1FilterCutoff=\"1 kHz\", L1FilterRev=3) or to a plain value within its range\n"
           "  --set-normalised id=v  set a parameter to a normalised 0..1 value (repeatable)\n"
           "  --seed N               seed every random source (noise, start phases, random pan, LFOs): the\n"
           "                         same seed and input give the same file at any --block; without it\n"
           "                         every render draws fresh randomness\n"
           "  --list-params          print every host-visible parameter (id, name, default text)\n"
           "  --quiet                print only the figures\n"
           "  --help                 print this text\n"
           "A patch or state is loaded and settled before time 0, so a note at 0 s sounds. The file starts\n"
           "at time 0: the instrument's latency is taken off. Renders last at most 3600 s.\n";
}
