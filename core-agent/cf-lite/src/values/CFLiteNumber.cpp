// Numbers: a signed 64-bit integer or a double, read back as any C type
// with a flag that says whether the value survived.
#include "CFLiteObject.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using namespace CFLite;

namespace {

// 2^63, the first double above every int64_t.
constexpr double kTwoTo63 = 9223372036854775808.0;

// The kind of number a type makes, by size: what CFNumberGetType answers.
CFNumberType KindOf(CFNumberType type)
{
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return kCFNumberSInt8Type;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return kCFNumberSInt16Type;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return kCFNumberSInt32Type;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return sizeof(long) == 8 || type == kCFNumberSInt64Type || type == kCFNumberLongLongType
                   ? kCFNumberSInt64Type
                   : kCFNumberSInt32Type;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return kCFNumberFloat32Type;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return kCFNumberFloat64Type;
    default:
        return 0;
    }
}

template <class T>
T Load(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
void Store(void* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

template <class T>
bool ReadInteger(const __CFNumber* n, void* out)
{
    if (!n->isFloat) {
        T t = static_cast<T>(n->integer); // wraps, as a C conversion does
        Store(out, t);
        return static_cast<int64_t>(t) == n->integer;
    }
    double d = n->real;
    constexpr T lo = std::numeric_limits<T>::min();
    constexpr T hi = std::numeric_limits<T>::max();
    if (std::isnan(d)) {
        Store(out, T(0));
        return false;
    }
    // hi as a double may round up (int64_t): compare with the first value above it.
    const double above = sizeof(T) == 8 ? kTwoTo63 : static_cast<double>(hi) + 1.0;
    if (d >= above) {
        Store(out, hi);
        return false;
    }
    if (d < static_cast<double>(lo)) {
        Store(out, lo);
        return false;
    }
    T t = static_cast<T>(d); // cuts towards zero
    Store(out, t);
    return static_cast<double>(t) == d;
}

template <class T>
bool ReadReal(const __CFNumber* n, void* out)
{
    if (!n->isFloat) {
        T t = static_cast<T>(n->integer);
        Store(out, t);
        return static_cast<double>(t) < kTwoTo63 && static_cast<int64_t>(t) == n->integer;
    }
    T t = static_cast<T>(n->real);
    Store(out, t);
    return std::isnan(n->real) || static_cast<double>(t) == n->real;
}

bool IsWhole(double d)
{
    return d >= -kTwoTo63 && d < kTwoTo63 && std::trunc(d) == d;
}

} // namespace

bool __CFNumber::Equals(const CFLiteObject& other) const
{
    const auto& o = static_cast<const __CFNumber&>(other);
    if (!isFloat && !o.isFloat)
        return integer == o.integer;
    if (isFloat && o.isFloat)
        return real == o.real || (std::isnan(real) && std::isnan(o.real));
    const __CFNumber& f = isFloat ? *this : o;
    const __CFNumber& i = isFloat ? o : *this;
    return IsWhole(f.real) && static_cast<int64_t>(f.real) == i.integer;
}

CFHashCode __CFNumber::Hash() const
{
    if (!isFloat)
        return HashInteger(integer);
    // Whole reals hash as the integer they equal; -0.0 lands on 0 too.
    if (IsWhole(real))
        return HashInteger(static_cast<int64_t>(real));
    if (std::isnan(real))
        return 0x7ff8;
    return HashBytes(&real, sizeof real);
}

extern "C" {

CFTypeID CFNumberGetTypeID(void)
{
    return kTypeID_Number;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    if (valuePtr == nullptr || KindOf(theType) == 0)
        return nullptr;
    auto* n = new (std::nothrow) __CFNumber();
    if (n == nullptr)
        return nullptr;
    n->kind = KindOf(theType);
    switch (theType) {
    case kCFNumberSInt8Type:
        n->integer = Load<int8_t>(valuePtr);
        break;
    case kCFNumberCharType:
        n->integer = Load<signed char>(valuePtr);
        break;
    case kCFNumberSInt16Type:
        n->integer = Load<int16_t>(valuePtr);
        break;
    case kCFNumberShortType:
        n->integer = Load<short>(valuePtr);
        break;
    case kCFNumberSInt32Type:
        n->integer = Load<int32_t>(valuePtr);
        break;
    case kCFNumberIntType:
        n->integer = Load<int>(valuePtr);
        break;
    case kCFNumberSInt64Type:
        n->integer = Load<int64_t>(valuePtr);
        break;
    case kCFNumberLongLongType:
        n->integer = Load<long long>(valuePtr);
        break;
    case kCFNumberLongType:
    case kCFNumberNSIntegerType:
        n->integer = Load<long>(valuePtr);
        break;
    case kCFNumberCFIndexType:
        n->integer = Load<CFIndex>(valuePtr);
        break;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        n->isFloat = true;
        n->real = Load<float>(valuePtr);
        break;
    default: // the double types
        n->isFloat = true;
        n->real = Load<double>(valuePtr);
        break;
    }
    return n;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    return Checked<const __CFNumber>(number, "CFNumberGetType")->kind;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    return Checked<const __CFNumber>(number, "CFNumberIsFloatType")->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    const __CFNumber* n = Checked<const __CFNumber>(number, "CFNumberGetValue");
    Require(valuePtr != nullptr, "CFNumberGetValue", "NULL value pointer");
    switch (theType) {
    case kCFNumberSInt8Type:
        return ReadInteger<int8_t>(n, valuePtr);
    case kCFNumberCharType:
        return ReadInteger<signed char>(n, valuePtr);
    case kCFNumberSInt16Type:
        return ReadInteger<int16_t>(n, valuePtr);
    case kCFNumberShortType:
        return ReadInteger<short>(n, valuePtr);
    case kCFNumberSInt32Type:
        return ReadInteger<int32_t>(n, valuePtr);
    case kCFNumberIntType:
        return ReadInteger<int>(n, valuePtr);
    case kCFNumberSInt64Type:
        return ReadInteger<int64_t>(n, valuePtr);
    case kCFNumberLongLongType:
        return ReadInteger<long long>(n, valuePtr);
    case kCFNumberLongType:
    case kCFNumberNSIntegerType:
        return ReadInteger<long>(n, valuePtr);
    case kCFNumberCFIndexType:
        return ReadInteger<CFIndex>(n, valuePtr);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return ReadReal<float>(n, valuePtr);
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return ReadReal<double>(n, valuePtr);
    default:
        return false;
    }
}

} // extern "C"
