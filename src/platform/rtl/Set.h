// Sets over an enumeration, as the run-time library's set types: a bit per member, the usual
// operators (+ union, - difference, * intersection) and membership. Count is the number of members
// the enumeration may have (at most 64 by default).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

template <typename E, size_t Count = 64>
class TSet {
    static_assert(Count > 0 && Count <= 64, "TSet holds at most 64 members");

public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> Members) {
        for (E m : Members) FBits |= Bit(m);
    }

    constexpr bool Contains(E Member) const { return (FBits & Bit(Member)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet& Include(E Member) {
        FBits |= Bit(Member);
        return *this;
    }
    constexpr TSet& Exclude(E Member) {
        FBits &= ~Bit(Member);
        return *this;
    }
    // Number of members.
    constexpr int Size() const {
        int n = 0;
        for (uint64_t b = FBits; b != 0; b &= b - 1) ++n;
        return n;
    }
    // The bits, member 0 in bit 0.
    constexpr uint64_t Bits() const { return FBits; }
    static constexpr TSet FromBits(uint64_t Bits) {
        TSet s;
        s.FBits = Bits & Mask();
        return s;
    }
    // Every member from First to Last.
    static constexpr TSet Range(E First, E Last) {
        TSet s;
        for (size_t i = static_cast<size_t>(First); i <= static_cast<size_t>(Last) && i < Count; ++i) s.FBits |= uint64_t(1) << i;
        return s;
    }

    friend constexpr TSet operator+(TSet A, TSet B) { return FromBits(A.FBits | B.FBits); }
    friend constexpr TSet operator-(TSet A, TSet B) { return FromBits(A.FBits & ~B.FBits); }
    friend constexpr TSet operator*(TSet A, TSet B) { return FromBits(A.FBits & B.FBits); }
    friend constexpr bool operator==(TSet A, TSet B) = default;
    // A <= B: every member of A is in B.
    friend constexpr bool operator<=(TSet A, TSet B) { return (A.FBits & ~B.FBits) == 0; }
    friend constexpr bool operator>=(TSet A, TSet B) { return B <= A; }

private:
    static constexpr uint64_t Mask() { return Count == 64 ? ~uint64_t(0) : (uint64_t(1) << Count) - 1; }
    // A value outside the enumeration's range is never a member.
    static constexpr uint64_t Bit(E Member) {
        const auto i = static_cast<int64_t>(Member);
        return i >= 0 && static_cast<size_t>(i) < Count ? uint64_t(1) << i : 0;
    }

    uint64_t FBits = 0;
};
