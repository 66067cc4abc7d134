// Owning and non-owning object lists, and sets over enumerations.
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/ObjectList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The count lives outside the object, so it can still be read after the object is gone. It must
// outlive each Counted that refers to it.
struct Counted : TObject {
    explicit Counted(int& Alive) : FAlive(Alive) { ++FAlive; }
    ~Counted() override { --FAlive; }
    int& FAlive;
};

TEST(TObjectListTest, AnOwningListFreesOnRemovalAndDestruction) {
    int alive = 0;
    {
        TObjectList<Counted> list;
        EXPECT_TRUE(list.GetOwnsObjects());
        EXPECT_EQ(list.Add(std::make_unique<Counted>(alive)), 0);
        EXPECT_EQ(list.Add(std::make_unique<Counted>(alive)), 1);
        Counted* last = list.Items(1);
        EXPECT_EQ(list.Last(), last);
        // Deleting frees the first object and moves the second down, so last goes from index 1 to
        // index 0.
        list.Delete(0);
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(list.IndexOf(last), 0);
    }
    EXPECT_EQ(alive, 0);
}

TEST(TObjectListTest, AListThatDoesNotOwnOnlyForgets) {
    int alive = 0;
    auto held = std::make_unique<Counted>(alive);
    {
        TObjectList<Counted> list(false);
        // The temporary unique_ptr only satisfies Add's signature; held stays the real owner. If
        // the list freed the object on Delete or at its end, held would free it a second time.
        list.Add(std::unique_ptr<Counted>(held.get()));
        list.Delete(0);
        list.Add(std::unique_ptr<Counted>(held.get()));
    }
    EXPECT_EQ(alive, 1);
}

TEST(TObjectListTest, APositionOutsideTheListRaisesTheIndexError) {
    TObjectList<TObject> list;
    list.Add(std::make_unique<TObject>());
    // With one item only index 0 is valid, so 1 is the nearest position past the end.
    for (int index : {-1, 1, 7}) {
        try {
            list.Items(index);
            ADD_FAILURE() << index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToStr(index) + u")");
        }
    }
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

enum TColour { clRed, clGreen, clBlue };
enum TWide { w0, w1, w2, w3, w4, w5, w6, w7, w8 };

TEST(TEnumSetTest, BitsFollowTheOrdinals) {
    using TColours = TEnumSet<TColour, clBlue>;
    static_assert(sizeof(TColours) == 1);
    // One bit per ordinal: w0 to w8 need nine bits, one more than a byte holds.
    static_assert(sizeof(TEnumSet<TWide, w8>) == 2);
    const TColours rg{clRed, clGreen};
    // clRed has ordinal 0 and sets bit 0, clGreen has ordinal 1 and sets bit 1.
    EXPECT_EQ(rg.Bits(), 0b011);
    EXPECT_EQ((rg - TColours{clRed}).Bits(), 0b010);
    EXPECT_EQ((rg + TColours{clBlue}).Bits(), 0b111);
    EXPECT_EQ((rg * TColours{clGreen, clBlue}), TColours{clGreen});
    // The operator <= asks whether the left set is contained in the right one.
    EXPECT_TRUE(TColours{clGreen} <= rg);
    EXPECT_FALSE(TColours{clBlue} <= rg);
    EXPECT_TRUE(TColours().Empty());
    EXPECT_EQ(TColours::FromBits(0xFF).Bits(), 0b111);  // bits past the last value are dropped
    TColours s;
    // Include and Exclude change s itself and can be chained, so the calls apply from left to
    // right.
    s.Include(clBlue).Include(clRed).Exclude(clRed);
    EXPECT_TRUE(s.Contains(clBlue));
    EXPECT_FALSE(s.Contains(clRed));
}

}  // namespace
