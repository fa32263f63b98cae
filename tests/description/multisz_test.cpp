// Lists of NUL-separated strings in a fixed 3072-byte buffer, plain and as name/value pairs.
#include "base/multisz.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kwps::CMultiSzA;
using Kwps::CMultiSzPairA;

// Joins strings into a NUL-separated list ended by an empty string.
std::string List(std::initializer_list<std::string> strings) {
    std::string list;
    for (const std::string& s : strings) {
        list += s;
        list.push_back('\0');
    }
    list.push_back('\0');
    return list;
}

std::string Str(const char* p) { return p != nullptr ? std::string(p) : std::string("(null)"); }

TEST(MultiSz, AssignRefusesWhatDoesNotFit) {
    // Three strings whose lengths with their NULs add up to 3071 and to 3072 bytes.
    const struct {
        size_t total;
        bool fits;
    } cases[] = {{3071, true}, {3072, false}};
    for (const auto& c : cases) {
        const size_t third = c.total - 2 * 1001 - 1;
        const std::string list = List({std::string(1000, 'a'), std::string(1000, 'b'), std::string(third, 'c')});
        CMultiSzA multi;
        multi.Assign(list.c_str());
        EXPECT_EQ(multi.GetCount(), c.fits ? 3u : 0u) << c.total;
        EXPECT_EQ(Str(multi.GetAt(2)), c.fits ? std::string(third, 'c') : "(null)") << c.total;
        if (!c.fits) {
            EXPECT_EQ(multi.GetBuffer()[0], '\0');
        }
    }
}

TEST(MultiSz, AddFitsUpToTheLastByte) {
    // The closing NUL stands at byte 3000.
    const std::string first(2999, 'x');
    const struct {
        size_t length;
        bool fits;
    } cases[] = {{70, true}, {71, false}};
    for (const auto& c : cases) {
        CMultiSzA multi;
        ASSERT_TRUE(multi.Add(first.c_str()));
        EXPECT_EQ(multi.Add(std::string(c.length, 'y').c_str()), c.fits) << c.length;
        EXPECT_EQ(multi.GetCount(), c.fits ? 2u : 1u);
        if (c.fits) {
            EXPECT_EQ(Str(multi.GetAt(1)), std::string(c.length, 'y'));
            EXPECT_EQ(multi.GetBuffer()[CMultiSzA::kBufferSize - 1], '\0');
        }
    }
}

TEST(MultiSz, AddAppendFindAndWalk) {
    CMultiSzA multi;
    EXPECT_FALSE(multi.Add(nullptr));
    EXPECT_FALSE(multi.Add(""));
    EXPECT_EQ(multi.Next(), nullptr);  // empty list
    ASSERT_TRUE(multi.Add("abc"));
    ASSERT_TRUE(multi.Append(List({"ab", "c"}).c_str()));
    EXPECT_FALSE(multi.Append(nullptr));
    EXPECT_EQ(multi.GetCount(), 3u);

    EXPECT_TRUE(multi.Contains("ab"));
    EXPECT_FALSE(multi.Contains("a"));
    EXPECT_FALSE(multi.Contains(nullptr));
    EXPECT_EQ(Str(multi.Find("c")), "c");
    EXPECT_EQ(multi.GetAt(-1), nullptr);
    EXPECT_EQ(multi.GetAt(3), nullptr);
    EXPECT_EQ(Str(multi.GetAt(0)), "abc");

    // Next moves from the current string to the one after it.
    EXPECT_EQ(Str(multi.Next()), "ab");
    EXPECT_EQ(Str(multi.Next()), "c");
    EXPECT_EQ(multi.Next(), nullptr);

    // A list that does not fit in the space left is refused whole.
    // The list holds 9 bytes before its closing NUL, so 3062 bytes of strings fit and 3063 do not.
    const std::string fits = List({std::string(2000, 'p'), std::string(1060, 'q')});
    const std::string tooBig = List({std::string(2000, 'p'), std::string(1061, 'q')});
    CMultiSzA copy = multi;
    EXPECT_FALSE(copy.Append(tooBig.c_str()));
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_FALSE(copy.Contains(std::string(2000, 'p').c_str()));
    EXPECT_TRUE(multi.Append(fits.c_str()));
    EXPECT_EQ(multi.GetCount(), 5u);
    EXPECT_EQ(Str(multi.GetAt(4)), std::string(1060, 'q'));
}

TEST(MultiSz, CopiesAreIndependent) {
    CMultiSzPairA pairs('=');
    pairs.Assign(List({"a=1", "b=2"}).c_str());
    CMultiSzPairA copy = pairs;
    pairs.Assign(nullptr);
    EXPECT_EQ(Str(copy.GetValue("b")), "2");
    EXPECT_EQ(pairs.GetValue("b"), nullptr);
}

TEST(MultiSzPair, SeparatorCharacter) {
    CMultiSzPairA pairs('=');
    pairs.Assign(List({"name1=value1", "name2=", "name3=v=3"}).c_str());
    EXPECT_EQ(pairs.GetCount(), 6u);

    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"name1", "value1"}, {"name2", ""}, {"name3", "v=3"}, {"name", nullptr}, {"name4", nullptr},
        {"value1", nullptr},  // found after a separator but followed by the string's end
        {"v", "3"},           // a name may start after any separator
        {nullptr, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(pairs.GetValue(c.name)), Str(c.value)) << Str(c.name);

    EXPECT_TRUE(pairs.Contains("name2"));
    EXPECT_FALSE(pairs.Contains("nam"));
    EXPECT_FALSE(pairs.Add("x=y"));
    EXPECT_FALSE(pairs.Append(List({"x=y"}).c_str()));
    EXPECT_EQ(pairs.GetCount(), 6u);

    EXPECT_EQ(Str(pairs.GetAt(-3)), "name1=value1");
    EXPECT_EQ(Str(pairs.GetAt(2)), "name3=v=3");
    EXPECT_EQ(pairs.GetAt(3), nullptr);
    EXPECT_EQ(Str(pairs.Next()), "name2=");
    EXPECT_EQ(Str(pairs.Next()), "name3=v=3");
    EXPECT_EQ(pairs.Next(), nullptr);
}

TEST(MultiSzPair, SeparatorZero) {
    CMultiSzPairA pairs('\0');
    // The second and third strings are equal: a value that equals the following name.
    pairs.Assign(List({"A", "B", "B", "C"}).c_str());
    EXPECT_EQ(pairs.GetCount(), 4u);

    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"A", "B"}, {"B", nullptr}, {"C", nullptr}, {"D", nullptr}};
    for (const auto& c : cases) EXPECT_EQ(Str(pairs.GetValue(c.name)), Str(c.value)) << c.name;

    EXPECT_TRUE(pairs.Contains("C"));
    EXPECT_EQ(Str(pairs.GetAt(1)), "B");
    EXPECT_EQ(pairs.GetAt(2), nullptr);
    EXPECT_EQ(Str(pairs.Next()), "B");  // the name of the second pair
    EXPECT_EQ(pairs.Next(), nullptr);

    // A name in the last place has no value.
    pairs.Assign(List({"k", "v", "lonely"}).c_str());
    EXPECT_EQ(Str(pairs.GetValue("k")), "v");
    EXPECT_EQ(pairs.GetValue("lonely"), nullptr);
}

}  // namespace
