#pragma once

// Defines a static name getter that returns a process-wide text made once on
// first use (thread-safe initialisation of a function-local static).
#define ORCHIDRA_NAME_GETTER(Class, Getter, Text)   \
    const std::string& Class::Getter()              \
    {                                               \
        static const std::string sName(Text);       \
        return sName;                               \
    }
