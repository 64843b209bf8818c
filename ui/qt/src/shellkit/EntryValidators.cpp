/*
 * Both validators turn an edit into a formatter's SPartialCheck and hand it to Apply, which beeps,
 * refuses or rewrites the input accordingly.
 */
#include "EntryValidators.h"

#include "GBeep.h"

namespace
{
QValidator::State Apply(const SPartialCheck& check, QString& input, int& pos)
{
    if (check.beep)
        GBeep::Beep();
    // Tested before the replacement, so an accepted edit keeps the user's own text.
    if (check.accepted)
        return QValidator::Acceptable;
    if (!check.replacement)
        return QValidator::Invalid;
    input = QString::fromStdString(*check.replacement);
    // The old position may lie beyond the new text, as when 1000 with the cursor at 4 becomes 99.
    pos = static_cast<int>(input.size());
    return QValidator::Acceptable;
}
}  // namespace

NumberEntryValidator::NumberEntryValidator(std::unique_ptr<PMNumbersOnlyFormatter> formatter, QObject* parent)
    : QValidator(parent), mFormatter(std::move(formatter))
{
}

QValidator::State NumberEntryValidator::validate(QString& input, int& pos) const
{
    return Apply(mFormatter->isPartialStringValid(input.toStdString()), input, pos);
}

LimitTextValidator::LimitTextValidator(size_t maxCharacters, QObject* parent)
    : QValidator(parent), mFormatter(maxCharacters)
{
}

QValidator::State LimitTextValidator::validate(QString& input, int& pos) const
{
    return Apply(mFormatter.isPartialLengthValid(static_cast<size_t>(input.size())), input, pos);
}
