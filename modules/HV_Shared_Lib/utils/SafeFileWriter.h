#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace halvane
{
/** Writes a file so that a crash or a failed write never leaves it truncated.

    The content goes to a hidden temporary file beside the target (so folder scans never pick it
    up), is flushed to disk and then renamed over the target in one step. Missing parent folders
    are created. On any failure the previous file stays as it was and the temporary file is removed.

    `write` fills the stream and returns false to abandon the write.
    Returns true only when the target now holds the new content; otherwise `failureReason` (when
    given) receives the system's reason ("No space left on device").
    Any thread but the audio thread; two writers of one target must not overlap.
*/
bool writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                      juce::String* failureReason = nullptr);

/** True when `fileName` is a name writeFileSafely() gives its temporary files (".<target>.<hex>.tmp")
    and the target's name ends with `targetExtension` (".xml"; any when empty). A write that was
    interrupted leaves such a file behind. Any thread. */
bool isSafeWriteTemporaryName (const juce::String& fileName, const juce::String& targetExtension = {});

} // namespace halvane
