// A set over an enumeration, kept as a bit-set over the ordinals (bit n for ordinal n) in the smallest
// unsigned type that holds them: a set over up to eight values is one byte, as stored sets expect.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

template <class E, E Last> class TEnumSet {
    static constexpr unsigned Size = static_cast<unsigned>(Last) + 1;
    static_assert(Size <= 64, "a set holds at most 64 values");

public:
    using TBits = std::conditional_t<
        Size <= 8, std::uint8_t,
        std::conditional_t<Size <= 16, std::uint16_t, std::conditional_t<Size <= 32, std::uint32_t, std::uint64_t>>>;

    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> Items) {
        for (E e : Items) Include(e);
    }
    static constexpr TEnumSet FromBits(TBits Bits) {
        TEnumSet s;
        s.FBits = static_cast<TBits>(Bits & AllBits());
        return s;
    }

    constexpr TBits Bits() const { return FBits; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool Contains(E Item) const { return (FBits & Bit(Item)) != 0; }
    constexpr TEnumSet& Include(E Item) {
        FBits = static_cast<TBits>(FBits | Bit(Item));
        return *this;
    }
    constexpr TEnumSet& Exclude(E Item) {
        FBits = static_cast<TBits>(FBits & ~Bit(Item));
        return *this;
    }

    friend constexpr bool operator==(TEnumSet A, TEnumSet B) { return A.FBits == B.FBits; }
    friend constexpr TEnumSet operator+(TEnumSet A, TEnumSet B) { return FromBits(A.FBits | B.FBits); }
    friend constexpr TEnumSet operator-(TEnumSet A, TEnumSet B) { return FromBits(A.FBits & ~B.FBits); }
    friend constexpr TEnumSet operator*(TEnumSet A, TEnumSet B) { return FromBits(A.FBits & B.FBits); }
    // A <= B: every member of A is in B.
    friend constexpr bool operator<=(TEnumSet A, TEnumSet B) { return (A.FBits & ~B.FBits) == 0; }

private:
    static constexpr TBits Bit(E Item) { return static_cast<TBits>(TBits(1) << static_cast<unsigned>(Item)); }
    static constexpr TBits AllBits() {
        return Size == sizeof(TBits) * 8 ? static_cast<TBits>(~TBits(0)) : static_cast<TBits>((TBits(1) << Size) - 1);
    }

    TBits FBits = 0;
};
