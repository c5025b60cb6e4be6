#pragma once

#include <cstddef>
#include <iterator>

// What a read-only forward iterator has beyond its own value() and advance(): the
// iterator traits, *, -> and both increments. Derived defines value() and advance().
template<typename Derived, typename Value>
class ForwardIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const Value *;
    using reference = const Value &;

    const Value &operator*() const { return self().value(); }
    const Value *operator->() const { return &self().value(); }
    Derived &operator++()
    {
        mutableSelf().advance();
        return mutableSelf();
    }
    Derived operator++(int)
    {
        Derived before = self();
        mutableSelf().advance();
        return before;
    }

private:
    [[nodiscard]] const Derived &self() const { return static_cast<const Derived &>(*this); }
    [[nodiscard]] Derived &mutableSelf() { return static_cast<Derived &>(*this); }
};
