// Memory streams: reading and writing at the position, seeking, growing and cutting.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamsTest, MemoryStreamReadsAndWritesAtThePosition) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.GetSize(), 5);
    EXPECT_EQ(m.GetPosition(), 5);
    m.SetPosition(1);
    m.WriteBuffer("EL", 2);  // overwrites, does not insert
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "hELlo");
    char buf[8] = {};
    m.Seek(-2, TSeekOrigin::soEnd);
    EXPECT_EQ(m.Read(buf, 8), 2);  // only what is there
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.SetPosition(4);
    EXPECT_THROW(m.ReadBuffer(buf, 2), EReadError);
    m.SetSize(2);
    EXPECT_EQ(m.GetPosition(), 2);
    m.Seek(3, TSeekOrigin::soCurrent);
    m.WriteBuffer("!", 1);  // writing past the end fills the gap with zeros
    ASSERT_EQ(m.GetSize(), 6);
    EXPECT_EQ(m.Bytes()[3], 0);
    EXPECT_EQ(m.Bytes()[5], '!');
    m.Clear();
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_EQ(m.GetPosition(), 0);
}

}  // namespace
