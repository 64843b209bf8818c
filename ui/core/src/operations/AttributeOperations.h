#pragma once

// The operations of the attribute commands: assigning an attribute to fonts
// and taking it off again each announce their end to the info pane once
// the base class has finished the task; assigning fonts to a family group
// adds nothing to the base. Main thread.

#include "Operation.h"

class AddAttributeToFontOperation : public Operation
{
public:
    static const char* const kNotification_AddAttributeToFontsDone;
    void taskFinished(const GDictionaryPtr& error) override;
};

class RemoveAttributeFromFontOperation : public Operation
{
public:
    static const char* const kNotification_RemoveAttributeFromFontsDone;
    void taskFinished(const GDictionaryPtr& error) override;
};

class AssignFontsToFamilyGroupOperation : public Operation
{
public:
    void taskErrorHappened(const GDictionaryPtr& error) override { Operation::taskErrorHappened(error); }
};
