#pragma once

// The validator of commands that take lists of ids ("4,7:9"): besides the
// clauses, every named list that is given must hold digits, commas and
// colons only and at least one id. "abc" would read as the id 0 and "-1" as
// 4294967295, and neither names what was meant, so such a line is a parse
// error before any of its commands runs.
#include <string>
#include <vector>

#include "GCLICommandValidator.h"

class GQuilloIdListValidator : public GCLICommandValidator
{
public:
    explicit GQuilloIdListValidator(std::vector<std::string> idListArgs) : m_idListArgs(std::move(idListArgs)) {}

    bool Validate(const GCLIArgumentMap& args) const override;

    // Whether the text is such a list.
    static bool IsIdList(const std::string& value);

private:
    std::vector<std::string> m_idListArgs;
};
