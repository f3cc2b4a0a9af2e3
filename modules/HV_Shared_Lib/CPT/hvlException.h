#pragma once

#include <juce_core/juce_core.h>

namespace halvane::hvl
{
/** The one failure type of the archive reader and its entry streams.

    Carries the message, the source file and line that raised it, and a numeric code, so
    that callers and logs can tell the failures apart by more than the message.
    Copyable; safe to use on any thread except the audio thread.
*/
/** Codes the archive's readers raise for an archive that cannot be opened, or whose content is not
    what its format says. */
constexpr int openFailedCode = -69999;
constexpr int formatErrorCode = -64444;

class Exception
{
public:
    Exception (juce::String message, juce::String sourceFile, int line, int code);

    const juce::String& getMessage() const noexcept { return message; }
    const juce::String& getSourceFile() const noexcept { return sourceFile; }
    int getLine() const noexcept { return line; }
    int getCode() const noexcept { return code; }

    /** "message (sourceFile:line, code)", for logs. */
    juce::String getDescription() const;

private:
    juce::String message, sourceFile;
    int line = 0, code = 0;
};

} // namespace halvane::hvl
