#pragma once

#include <juce_core/juce_core.h>
#include <pluginterfaces/fst/aeffectx.h>

#include <dlfcn.h>

namespace osmira::test
{
/** The built VST2 module opened the way a Linux VST2 host opens it: dlopen, "VSTPluginMain" with a
    host callback that answers only the VST version, effOpen; effClose and dlclose when it goes. */
class HostedVst2Module
{
public:
    explicit HostedVst2Module (const char* path)
        : library (dlopen (path, RTLD_NOW | RTLD_LOCAL))
    {
        if (library == nullptr)
            return;

        using PluginMain = AEffect* (*) (audioMasterCallback);
        if (auto* pluginMain = reinterpret_cast<PluginMain> (dlsym (library, "VSTPluginMain")))
            effect = pluginMain (reinterpret_cast<audioMasterCallback> (&answerHost));

        if (effect != nullptr)
            effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    }

    ~HostedVst2Module()
    {
        if (effect != nullptr)
            effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        if (library != nullptr)
            dlclose (library);
    }

    bool isOpen() const { return effect != nullptr; }
    int getNumParameters() const { return effect != nullptr ? effect->numParams : 0; }

    /** What effGetParamName writes, read from a buffer far longer than any host gives. */
    juce::String getParameterName (int index) const
    {
        char name[256] = {};
        effect->dispatcher (effect, effGetParamName, index, 0, name, 0.0f);
        return juce::String::fromUTF8 (name);
    }

private:
    static VstIntPtr answerHost (AEffect*, int opcode, int, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    void* library = nullptr;
    AEffect* effect = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HostedVst2Module)
};
} // namespace osmira::test
