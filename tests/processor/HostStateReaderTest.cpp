// Damaged host states: what a flipped, lost or inserted byte costs, measured on a real factory
// patch, and the table of damage shapes with what each restores and says.

#include "processor/HostStateReader.h"

#include "HV_Shared_Lib/utils/SafeXml.h"
#include "HostileFiles.h"
#include "TestHome.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

namespace
{
namespace hostile = osmira::testing::hostile;

const juce::File factoryPatch = juce::File (OSMIRA_FACTORY_COLLECTION).getChildFile ("Bass & Pad Split.xml");

using Values = std::map<juce::String, float>;

/** Every parameter of both trees by id, as plain values. */
Values readValues (PluginProcessor& processor)
{
    Values values;
    auto& parameters = processor.getParameters();

    for (auto* tree : { &parameters.getValueTreeState(), &parameters.getInternalValueTreeState() })
        for (auto* parameter : tree->processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && tree->getParameter (ranged->paramID) == ranged)
                values[ranged->paramID] = ranged->convertFrom0to1 (ranged->getValue());

    return values;
}

int countDifferences (const Values& a, const Values& b)
{
    int differences = 0;

    for (const auto& [id, value] : a)
        if (const auto found = b.find (id); found == b.end() || std::abs (found->second - value) > 1.0e-6f * juce::jmax (1.0f, std::abs (value)))
            ++differences;

    return differences;
}

juce::MemoryBlock saveStateOf (PluginProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The reader the instrument had before damaged states were recovered: the framework's block, its
    length trusted, the whole text parsed strictly, anything else ignored. For the before/after figures. */
juce::ValueTree readLikeBefore (const juce::MemoryBlock& block)
{
    const auto size = block.getSize();

    if (size <= 8 || juce::ByteOrder::littleEndianInt (block.getData()) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (block.getData()) + 8;
    const auto numBytes = strnlen (text, (size_t) juce::jmin ((int) size - 8, length));

    if (! juce::CharPointer_UTF8::isValidString (text, (int) numBytes) || ! halvane::SafeXml::isNestingWithin (text, numBytes, 64))
        return {};

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) numBytes));
    return xml != nullptr && xml->hasTagName ("state") ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

enum class Outcome
{
    exact,     // every parameter as saved
    partly,    // some parameters as saved, others not
    fallback,  // nothing restored: the instance kept the sound it had (Init)
};

const char* describe (Outcome outcome)
{
    return outcome == Outcome::exact ? "exact" : outcome == Outcome::partly ? "partly" : "Init";
}

/** A processor holding a real factory patch, its saved state, and a second processor that restores
    damaged copies of it from the Init sound each time. */
class DamagedStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (factoryPatch.existsAsFile());
        PluginProcessor source;
        ASSERT_TRUE (source.getPatchManager().loadPatchFile (factoryPatch.getFullPathName()));
        good = saveStateOf (source);
        goodValues = readValues (source);
        initState = saveStateOf (target);
        initValues = readValues (target);
        ASSERT_GT (countDifferences (goodValues, initValues), 20); // a sound far from Init
    }

    void resetTarget()
    {
        target.setStateInformation (initState.getData(), (int) initState.getSize());
        target.getUserNotices().takePending();
    }

    Outcome classify()
    {
        const auto values = readValues (target);

        if (countDifferences (goodValues, values) == 0)
            return Outcome::exact;

        return countDifferences (initValues, values) == 0 ? Outcome::fallback : Outcome::partly;
    }

    Outcome restore (const juce::MemoryBlock& blob)
    {
        resetTarget();
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        return classify();
    }

    Outcome restoreLikeBefore (const juce::MemoryBlock& blob)
    {
        resetTarget();

        if (const auto state = readLikeBefore (blob); state.isValid())
            target.restoreStateTree (state);

        return classify();
    }

    /** `count` copies of the good state, each with one byte replaced by another (seeded). */
    std::vector<juce::MemoryBlock> singleByteFlips (int count, unsigned seed) const
    {
        std::mt19937 random (seed);
        std::vector<juce::MemoryBlock> blobs;

        for (int i = 0; i < count; ++i)
        {
            auto blob = good;
            const auto at = random() % blob.getSize();
            const auto old = (juce::uint8) blob[(int) at];
            blob[(int) at] = (char) (juce::uint8) (old ^ (1 + random() % 255));
            blobs.push_back (blob);
        }

        return blobs;
    }

    std::map<Outcome, int> countOutcomes (const std::vector<juce::MemoryBlock>& blobs, bool likeBefore)
    {
        std::map<Outcome, int> counts;

        for (const auto& blob : blobs)
            ++counts[likeBefore ? restoreLikeBefore (blob) : restore (blob)];

        return counts;
    }

    osmira::testing::ScopedTestHome home;
    PluginProcessor target;
    juce::MemoryBlock good, initState;
    Values goodValues, initValues;
};

/** The text of a state block (between the header and the zero byte). */
std::string textOf (const juce::MemoryBlock& block)
{
    return block.getSize() > 9 ? std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9) : std::string();
}

juce::MemoryBlock withText (const std::string& text, bool withMagic = true)
{
    juce::MemoryOutputStream out;
    out.writeInt (withMagic ? (int) 0x21324356 : 0x12345678);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** One damaged copy of a state's text: `edit` changes the text, given where the victim's PARAM starts. */
struct StateCase
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good, std::string text, size_t victim)> make;
    Outcome expected;
    bool namesVictim; // the notice names the damaged parameter
    const char* notice; // other words the one notice holds; "" and !namesVictim for no notice at all
};

/** Replaces `what` at or after `from` in `text` and wraps the text as a block. */
juce::MemoryBlock edited (std::string text, size_t from, const std::string& what, const std::string& replacement)
{
    const auto at = text.find (what, from);

    if (at == std::string::npos)
        return {};

    text.replace (at, what.size(), replacement);
    return withText (text);
}

/** The victim's value replaced whole. */
juce::MemoryBlock withValue (const std::string& text, size_t victim, const std::string& value)
{
    const auto start = text.find ("value=\"", victim) + 7;
    const auto end = text.find ('"', start);
    auto copy = text;
    copy.replace (start, end - start, value);
    return withText (copy);
}

TEST_F (DamagedStates, EachShapeOfDamageRestoresWhatItCanAndSaysWhatItCouldNot)
{
    // The victim: layer A's first parameter whose saved value differs from Init's.
    const auto text = textOf (good);
    const auto layerA = text.find ("<parameter_layer id=\"1\"");
    ASSERT_NE (layerA, std::string::npos);
    size_t victim = std::string::npos;
    juce::String victimName;

    for (auto at = text.find ("<PARAM id=\"", layerA); at != std::string::npos && victim == std::string::npos; at = text.find ("<PARAM id=\"", at + 1))
    {
        const auto idStart = at + 11;
        const auto id = "L1" + juce::String (text.substr (idStart, text.find ('"', idStart) - idStart));

        if (std::abs (goodValues[id] - initValues[id]) > 1.0e-3f)
        {
            victim = at;
            victimName = target.getParameters().getValueTreeState().getParameter (id) != nullptr
                             ? target.getParameters().getValueTreeState().getParameter (id)->getName (128)
                             : target.getParameters().getInternalValueTreeState().getParameter (id)->getName (128);
        }
    }

    ASSERT_NE (victim, std::string::npos);

    using G = const juce::MemoryBlock&;
    using T = std::string;
    const StateCase cases[] {
        { "intact", [] (G g, T, size_t) { return g; }, Outcome::exact, false, "" },
        { "magic number flipped", [] (G g, T, size_t) { auto b = g; b[0] = 'X'; return b; }, Outcome::exact, false, "" },
        { "length field zero", [] (G g, T, size_t) { auto b = g; std::memset ((char*) b.getData() + 4, 0, 4); return b; }, Outcome::exact, false, "" },
        { "length field too short", [] (G g, T, size_t) { auto b = g; b[4] = 3; b[5] = 0; b[6] = 0; b[7] = 0; return b; }, Outcome::exact, false, "" },
        { "a value's digit became a letter", [] (G, T t, size_t v) { return edited (t, v, "value=\"", "value=\"x"); }, Outcome::partly, true, "defaults" },
        { "a value is nan", [] (G, T t, size_t v) { return withValue (t, v, "nan"); }, Outcome::partly, true, "defaults" },
        { "a value is inf", [] (G, T t, size_t v) { return withValue (t, v, "inf"); }, Outcome::partly, true, "defaults" },
        { "a value is -inf", [] (G, T t, size_t v) { return withValue (t, v, "-inf"); }, Outcome::partly, true, "defaults" },
        { "a value is 1e309", [] (G, T t, size_t v) { return withValue (t, v, "1e309"); }, Outcome::partly, true, "defaults" },
        { "a value is a word", [] (G, T t, size_t v) { return withValue (t, v, "loud"); }, Outcome::partly, true, "defaults" },
        { "an id's letter flipped", [] (G, T t, size_t v) { return edited (t, v, "id=\"", "id=\"#"); }, Outcome::partly, true, "damaged" },
        { "a tag lost its '<'", [] (G, T t, size_t v) { return edited (t, v, "<PARAM", "#PARAM"); }, Outcome::partly, true, "damaged" },
        { "a tag lost its '>'", [] (G, T t, size_t v) { return edited (t, v, "/><PARAM", "/#<PARAM"); }, Outcome::partly, true, "damaged" },
        { "a quote lost", [] (G, T t, size_t v) { return edited (t, v, "\" value=", "# value="); }, Outcome::partly, true, "damaged" },
        { "a byte that is no UTF-8", [] (G, T t, size_t v) { return edited (t, v, "value=\"", "value=\"\xb0"); }, Outcome::partly, true, "damaged" },
        { "bytes inserted", [] (G, T t, size_t v) { return edited (t, v, "<PARAM", "<PARAM\x01\x02<<>>\""); }, Outcome::partly, true, "damaged" },
        { "a layer's tag name flipped", [] (G, T t, size_t) { return edited (t, 0, "<parameter_layer", "<parameter_lbyer"); }, Outcome::exact, false, "damaged" },
        { "a layer's end tag lost", [] (G, T t, size_t) { return edited (t, 0, "</parameter_layer>", "<#parameter_layer>"); }, Outcome::exact, false, "damaged" },
        { "parameter_data's tag flipped", [] (G, T t, size_t) { return edited (t, 0, "<parameter_data>", "<parameter_dbta>"); }, Outcome::exact, false, "damaged" },
        { "the root's tag flipped", [] (G, T t, size_t) { return edited (t, 0, "<state>", "<stbte>"); }, Outcome::exact, false, "damaged" },
        { "truncated at half", [] (G g, T, size_t) { return juce::MemoryBlock (g.getData(), g.getSize() / 2); }, Outcome::partly, false, "Also lost: the instrument's settings, the tempo" },
        { "garbage after the magic number", [] (G, T, size_t) { return withText ("\x13\x37 garbage without tags \xff"); }, Outcome::fallback, false, "damaged beyond reading" },
        { "another program's XML", [] (G, T, size_t) { return withText ("<preset><PARAM id=\"MasterVolume\" value=\"0.1\"/></preset>"); }, Outcome::fallback, false, "damaged beyond reading" },
        { "nested a hundred thousand deep", [] (G, T, size_t) { return withText (juce::String::repeatedString ("<state>", 100000).toStdString()); }, Outcome::fallback, false, "damaged beyond reading" },
        { "no magic and no state tag", [] (G g, T t, size_t) { auto b = g; b[0] = 'X'; b[8 + (int) t.find ("<state>") + 1] = 'q'; return b; }, Outcome::fallback, false, "" },
        { "a layer's id flipped to 3", [] (G, T t, size_t) { return edited (t, 0, "<parameter_layer id=\"1\"", "<parameter_layer id=\"3\""); }, Outcome::partly, false, "a layer with the id \"3\"" },
        { "a layer's id flipped to q", [] (G, T t, size_t) { return edited (t, 0, "<parameter_layer id=\"1\"", "<parameter_layer id=\"q\""); }, Outcome::partly, false, "a layer with the id \"q\"" },
        { "a layer's id flipped to 0", [] (G, T t, size_t) { return edited (t, 0, "<parameter_layer id=\"1\"", "<parameter_layer id=\"0\""); }, Outcome::partly, false, "a layer with the id \"0\"" },
        { "a layer's id grew to 12", [] (G, T t, size_t) { return edited (t, 0, "<parameter_layer id=\"1\"", "<parameter_layer id=\"12\""); }, Outcome::partly, false, "a layer with the id \"12\"" },
        { "a layer's id became nan", [] (G, T t, size_t) { return edited (t, 0, "<parameter_layer id=\"1\"", "<parameter_layer id=\"nan\""); }, Outcome::partly, false, "a layer with the id \"nan\"" },
        { "one byte", [] (G g, T, size_t) { return juce::MemoryBlock (g.getData(), 1); }, Outcome::fallback, false, "damaged beyond reading" },
        { "four bytes", [] (G g, T, size_t) { return juce::MemoryBlock (g.getData(), 4); }, Outcome::fallback, false, "damaged beyond reading" },
        { "eight bytes", [] (G g, T, size_t) { return juce::MemoryBlock (g.getData(), 8); }, Outcome::fallback, false, "damaged beyond reading" },
        { "empty", [] (G, T, size_t) { return juce::MemoryBlock(); }, Outcome::fallback, false, "" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto blob = testCase.make (good, text, victim);
        ASSERT_TRUE (blob.getSize() > 0 || juce::String (testCase.name) == "empty") << "the damage found no place";

        // The reading (where a hostile block could hang) runs on a thread of its own with a limit.
        auto* parameters = &target.getParameters();
        ASSERT_TRUE (hostile::finishesWithin ([parameters, blob] { osmira::HostStateReader (*parameters).read (blob.getData(), blob.getSize()); }))
            << "the read hung";

        resetTarget();
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto outcome = classify();
        const auto notices = target.getUserNotices().takePending();
        const auto message = notices.empty() ? juce::String() : notices.front().message;
        EXPECT_STREQ (describe (outcome), describe (testCase.expected)) << message;
        EXPECT_LE (notices.size(), 1u) << "one notice at most";
        EXPECT_EQ (notices.empty(), ! testCase.namesVictim && juce::String (testCase.notice).isEmpty()) << message;
        EXPECT_TRUE (message.contains (testCase.notice)) << message;

        if (testCase.namesVictim)
            EXPECT_TRUE (message.contains (victimName)) << victimName << " not in: " << message;

        // Whatever was restored, the next save holds only finite numbers.
        const auto saved = juce::String (textOf (saveStateOf (target)));
        EXPECT_FALSE (saved.containsIgnoreCase ("nan\"")) << "a NaN reached the saved state";
        EXPECT_FALSE (saved.containsIgnoreCase ("inf\"")) << "an infinity reached the saved state";
    }
}

/** Single-byte flips of a real factory patch's state, restored the way the instrument did before
    and the way it does now. OSMIRA_STATE_FLIPS sets the count (200 for the figures; 40 in CI,
    where each restore costs tens of milliseconds). */
TEST_F (DamagedStates, FlippedStatesKeepTheirSound)
{
    const auto* requested = std::getenv ("OSMIRA_STATE_FLIPS");
    const auto blobs = singleByteFlips (requested != nullptr ? juce::jmax (1, std::atoi (requested)) : 40, 20261217);
    auto before = countOutcomes (blobs, true);
    auto after = countOutcomes (blobs, false);

    std::cout << blobs.size() << " single-byte flips of \"" << factoryPatch.getFileNameWithoutExtension() << "\" (" << good.getSize()
              << " bytes): before exact " << before[Outcome::exact] << ", partly " << before[Outcome::partly] << ", Init "
              << before[Outcome::fallback] << "; after exact " << after[Outcome::exact] << ", partly " << after[Outcome::partly]
              << ", Init " << after[Outcome::fallback] << std::endl;

    // A flip can only lose the sound when it hits the magic number and the opening tag at once,
    // which one byte cannot; what falls back now is nothing.
    EXPECT_EQ (after[Outcome::fallback], 0);
    EXPECT_GE (after[Outcome::exact], before[Outcome::exact]);
}

/** Byte flips, truncations and insertions (seeded, reproducible) never crash a restore or leave a
    NaN behind. OSMIRA_STATE_FUZZ_ROUNDS sets the count (10,000 for the full run; 100 in CI). */
TEST_F (DamagedStates, FuzzedStatesNeverCrashTheRestore)
{
    const auto* requested = std::getenv ("OSMIRA_STATE_FUZZ_ROUNDS");
    const int rounds = requested != nullptr ? juce::jmax (1, std::atoi (requested)) : 100;
    std::mt19937 random (7);
    std::map<Outcome, int> counts;

    for (int round = 0; round < rounds; ++round)
    {
        auto bytes = std::string (static_cast<const char*> (good.getData()), good.getSize());

        for (int edit = 0, edits = 1 + (int) (random() % 8); edit < edits; ++edit)
        {
            const auto at = random() % bytes.size();

            switch (random() % 3)
            {
                case 0: bytes[at] = (char) (random() & 0xff); break;
                case 1: bytes.resize (juce::jmax<size_t> (1, at)); break;
                default: bytes.insert (at, std::string (1 + random() % 16, (char) (random() & 0xff))); break;
            }
        }

        ++counts[restore (juce::MemoryBlock (bytes.data(), bytes.size()))];

        for (const auto& [id, value] : readValues (target))
            ASSERT_TRUE (std::isfinite (value)) << id << " after round " << round;
    }

    std::cout << rounds << " fuzzed states: exact " << counts[Outcome::exact] << ", partly " << counts[Outcome::partly] << ", Init "
              << counts[Outcome::fallback] << std::endl;
}
} // namespace
