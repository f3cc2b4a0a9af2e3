/*
 * Turns one saved-state block into numbered damage cases that can be repeated from seed and index.
 * The index modulo five picks the kind: four kinds edit raw bytes with draws from a generator,
 * while hostile cases edit the XML text inside the block and rebuild its header, so the seed has
 * no effect on them. The input block is left alone, and mustBeNamed decodes the same index without
 * running the case.
 */
#include "StateMutator.h"

#include <random>
#include <string>

namespace osmira::statefuzz
{
const char* StateMutator::describe (Kind kind)
{
    switch (kind)
    {
        case Kind::byteFlips: return "byte flips";
        case Kind::truncation: return "truncation";
        case Kind::insertion: return "insertion";
        case Kind::mixed: return "mixed";
        case Kind::hostile: return "hostile";
    }
    return "?";
}

namespace
{
    enum class Hostile { triggersHigh, everyValueHuge, layerId, longNotes, manyAttributes, count };

    // A hostile case comes up once in five, so dividing by numKinds steps through the edits one at
    // a time: index 4 gives triggersHigh, 9 everyValueHuge, 14 layerId, and 29 starts over.
    Hostile hostileOf (int index) { return (Hostile) ((index / StateMutator::numKinds) % (int) Hostile::count); }

    /** The text of an intact state edited as `which` says, in a block with its header mended. */
    juce::MemoryBlock makeHostile (const juce::MemoryBlock& good, int index)
    {
        // Eight header bytes and a closing zero byte surround the text, so nine bytes or fewer
        // hold nothing to edit.
        if (good.getSize() <= 9)
            return good;

        auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 9);

        // An empty onlyId matches every id; otherwise the bars around each name stop Preset from
        // matching inside NextPreset. The result grows in a separate string, so positions found in
        // text stay valid until the loop ends.
        const auto setValues = [&text] (const juce::String& onlyId, const juce::String& value) {
            juce::String result;
            int from = 0;

            for (auto at = text.indexOf ("<PARAM id=\""); at >= 0; at = text.indexOf (at + 1, "<PARAM id=\""))
            {
                const auto idStart = at + 11;
                const auto id = text.substring (idStart, text.indexOf (idStart, "\""));
                const auto valueStart = text.indexOf (idStart, "value=\"") + 7;
                const auto valueEnd = text.indexOf (valueStart, "\"");

                if (valueStart < 7 || valueEnd < 0 || (onlyId.isNotEmpty() && ! onlyId.contains ("|" + id + "|")))
                    continue;

                result << text.substring (from, valueStart) << value;
                from = valueEnd;
            }

            text = result + text.substring (from);
        };

        switch (hostileOf (index))
        {
            case Hostile::triggersHigh: setValues ("|NextPreset|PreviousPreset|", "1.0"); break;
            case Hostile::everyValueHuge: setValues ({}, "1e30"); break;
            case Hostile::layerId:
            {
                static const char* const ids[] { "3", "q", "0", "12", "nan" };
                // Dividing by 25 moves on one id each time layerId comes round: case 14 writes 3,
                // case 39 writes q.
                text = text.replaceFirstOccurrenceOf ("<parameter_layer id=\"1\"",
                                                      "<parameter_layer id=\"" + juce::String (ids[(index / 25) % 5]) + "\"");
                break;
            }
            case Hostile::longNotes:
                text = text.replaceFirstOccurrenceOf ("<metadata ", "<metadata notes=\"" + juce::String::repeatedString ("x", 100000) + "\" ");
                break;
            case Hostile::manyAttributes:
            {
                std::string many; // one buffer: appending to a juce::String copies it every time
                for (int i = 0; i < 100000; ++i)
                    many += "extra" + std::to_string (i) + "=\"x\" ";
                text = text.replaceFirstOccurrenceOf ("<metadata ", "<metadata " + juce::String (many));
                break;
            }
            case Hostile::count: break;
        }

        juce::MemoryOutputStream out;
        out.writeInt (juce::ByteOrder::littleEndianInt (good.getData()));
        // The length counts the closing zero byte: 100 bytes of text store 101 and make a block of
        // 109.
        out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }
} // namespace

bool StateMutator::mustBeNamed (int index) const
{
    const auto which = hostileOf (index);
    // The kind is tested too because hostileOf answers for other kinds as well: case 10 maps to
    // layerId but is a byteFlips case.
    return kindOf (index) == Kind::hostile && which != Hostile::triggersHigh && which != Hostile::everyValueHuge;
}

juce::MemoryBlock StateMutator::mutate (const juce::MemoryBlock& good, int index) const
{
    if (kindOf (index) == Kind::hostile)
        return makeHostile (good, index);

    // One generator per case, seeded from the run's seed and the case number.
    std::seed_seq sequence { seed, (std::uint32_t) index };
    // The standard fixes this generator's output, and the draws below reduce it with plain modulo.
    // Adding or reordering a draw changes what existing case numbers produce.
    std::mt19937 random (sequence);
    auto bytes = std::string (static_cast<const char*> (good.getData()), good.getSize());

    const auto pick = [&random] (size_t count) { return count == 0 ? 0 : (size_t) (random() % count); };
    const auto randomByte = [&random] { return (char) (random() & 0xff); };

    const auto flip = [&] {
        if (bytes.empty())
            return;

        // Never the same byte back: every flip is damage.
        auto& byte = bytes[pick (bytes.size())];
        byte = (char) ((juce::uint8) byte ^ (juce::uint8) (1 + random() % 255));
    };

    // pick stays below the size, so a non-empty block loses at least one byte and may lose them
    // all.
    const auto truncate = [&] { bytes.resize (pick (bytes.size())); };

    const auto insert = [&] {
        // The extra position lets a run land after the last byte.
        const auto at = pick (bytes.size() + 1);
        std::string run (1 + pick (16), '\0');

        for (auto& c : run)
            c = randomByte();

        bytes.insert (at, run);
    };

    switch (kindOf (index))
    {
        case Kind::byteFlips:
            for (auto n = 1 + pick (8); n > 0; --n)
                flip();
            break;

        case Kind::truncation:
            truncate();
            break;

        case Kind::insertion:
            for (auto n = 1 + pick (3); n > 0; --n)
                insert();
            break;

        case Kind::mixed:
            for (auto n = 2 + pick (7); n > 0; --n)
            {
                switch (random() % 3)
                {
                    case 0: flip(); break;
                    // Keeping one byte leaves later flips something to change.
                    case 1: bytes.resize (juce::jmax<size_t> (1, pick (bytes.size()))); break;
                    default: insert(); break;
                }
            }
            break;

        case Kind::hostile:
            break;
    }

    return { bytes.data(), bytes.size() };
}
} // namespace osmira::statefuzz
