// The standalone program's entry: the framework's standalone wrapper runs this application.
#include "PluginStandalone.h"

START_JUCE_APPLICATION (halvane::PluginStandalone)
