#pragma once

// The entry fields' checks (TextFormatters.h) as QValidators of a
// QLineEdit. Every edit the field would make is validated: an accepted one
// is Acceptable, a refused one beeps (GBeep) and is Invalid, so the field
// keeps its previous text, unless the check names a replacement, which the
// validator writes into the input (the nearest bound of a range field).
// The field counts lengths in UTF-16 units (QString::size). GUI thread.

#include <memory>

#include <QValidator>

#include "TextFormatters.h"

class NumberEntryValidator : public QValidator
{
public:
    // A numbers-only or range check (PMLimitIntFormatter), owned.
    NumberEntryValidator(std::unique_ptr<PMNumbersOnlyFormatter> formatter, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    const PMNumbersOnlyFormatter& formatter() const { return *mFormatter; }

private:
    std::unique_ptr<PMNumbersOnlyFormatter> mFormatter;
};

class LimitTextValidator : public QValidator
{
public:
    LimitTextValidator(size_t maxCharacters, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    const VDCLimitTextFormatter& formatter() const { return mFormatter; }

private:
    VDCLimitTextFormatter mFormatter;
};
