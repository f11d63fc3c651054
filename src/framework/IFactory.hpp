// Factories that make a new element for a value of some enumeration.
#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace Wren_Framework
{
// A value of any enumeration, remembering which one: a factory for one enumeration refuses the
// values of another with std::bad_cast.
class EnumValue
{
public:
    template <class E>
    requires std::is_enum_v<E> EnumValue(E value) : type_(&typeid(E)), value_(static_cast<long long>(value))
    {
    }

    template <class E>
    E As() const
    {
        if (*type_ != typeid(E))
            throw std::bad_cast();
        return static_cast<E>(value_);
    }
    const std::type_info& Type() const { return *type_; }
    long long Value() const { return value_; }

private:
    const std::type_info* type_;
    long long value_;
};

template <class T>
class IFactory
{
public:
    virtual ~IFactory() = default;
    // A new element of the kind `elementType` names.
    virtual std::shared_ptr<T> GetElement(EnumValue elementType) = 0;
};
} // namespace Wren_Framework
