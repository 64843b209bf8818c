#pragma once

// GSqliteCompoundOperator: joins any number of condition nodes with AND or
// OR. Two or more operands are written " ( A AND B ) "; one operand is
// written as it stands; none as a single blank. Add changes the node: add
// every operand before the node is shared (GSqliteQueryOperator.h).

#include <sstream>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "GSqliteQueryOperator.h"
#include "GTypes.h"

class GSqliteCompoundOperator : public GSqliteQueryOperator, private boost::noncopyable
{
public:
    // Fixed underlying type: callers may pass any other value (refused later),
    // which would be out of range for an enum without one.
    enum EOperator : TSInt32
    {
        kOperator_And = 0,
        kOperator_Or = 1
    };

    explicit GSqliteCompoundOperator(const EOperator& eOperator);
    ~GSqliteCompoundOperator() override;

    // Appends an operand; an empty pointer is refused with kInvalidParam and
    // the list stays as it was.
    TUInt32 Add(boost::shared_ptr<GSqliteQueryOperator> spOperator);
    // Takes ownership of the operand.
    TUInt32 Add(GSqliteQueryOperator* pOperator);

    // An operator value other than And/Or fails with kNotSupported once two
    // operands are to be joined; the output is then left unchanged.
    TUInt32 GetSqlString(std::string& strSql) override;
    // The same text with the operands' bound forms.
    TUInt32 GetSqlString(std::string& strSql, GSqliteBindValues& vParams) override;
    bool IsCompoundOperator() const override { return true; }

    const std::vector<boost::shared_ptr<GSqliteQueryOperator> >& GetOperands() const
    {
        return m_vOperands;
    }
    EOperator GetOperator() const { return m_eOperator; }

private:
    // pParams null: the literal form.
    TUInt32 WriteSql(std::string& strSql, GSqliteBindValues* pParams);
    TUInt32 ProcessCompoundOperator(GSqliteCompoundOperator* pOperator, std::ostringstream& ss,
                                    GSqliteBindValues* pParams) const;

    std::vector<boost::shared_ptr<GSqliteQueryOperator> > m_vOperands;
    EOperator m_eOperator;
};
