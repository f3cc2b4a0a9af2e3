/*
 * Keeps a failure's message, origin and code as given, and joins them into one line of text only
 * when a description is requested.
 */
#include "hvlException.h"

namespace halvane::hvl
{
Exception::Exception (juce::String messageText, juce::String sourceFileName, int sourceLine, int errorCode)
    : message (std::move (messageText)), sourceFile (std::move (sourceFileName)), line (sourceLine), code (errorCode)
{
}

juce::String Exception::getDescription() const
{
    return message + " (" + sourceFile + ":" + juce::String (line) + ", " + juce::String (code) + ")";
}

} // namespace halvane::hvl
