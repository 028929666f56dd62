// Framework strings and shared bodies: copies share their text until one of them changes it, constant strings
// serve their text without a copy, and holders count their bodies and copy them on write.
#include "routeserver/framework/GridClasses.h"
#include "routeserver/framework/QuorvString.h"
#include "routeserver/framework/SharedGuts.h"

#include <gtest/gtest.h>

TEST(QuorvString, CopiesShareUntilOneChanges) {
    Quorvustring first("Boston");
    Quorvustring second = first;
    EXPECT_TRUE(second.SharesWith(first));
    EXPECT_EQ(first.Sharers(), 2);
    second.ToUpper();
    EXPECT_FALSE(second.SharesWith(first));
    EXPECT_STREQ(first.c_str(), "Boston");
    EXPECT_STREQ(second.c_str(), "BOSTON");
    EXPECT_EQ(first.Sharers(), 1);
    Quorvustring third = first;
    third += ", MA";
    EXPECT_STREQ(first.c_str(), "Boston");
    EXPECT_STREQ(third.c_str(), "Boston, MA");
    third.SetAt(0, 'b');
    EXPECT_STREQ(third.c_str(), "boston, MA");
    third = third;
    EXPECT_STREQ(third.c_str(), "boston, MA");
    third += third.view();  // its own text
    EXPECT_STREQ(third.c_str(), "boston, MAboston, MA");
}

TEST(QuorvString, SearchCutAndCompare) {
    Quorvustring text("Trois-Rivieres, QC");
    EXPECT_EQ(text.find(','), 14u);
    EXPECT_EQ(text.find("QC"), 16u);
    EXPECT_EQ(text.find("ON"), Quorvustring::npos);
    EXPECT_STREQ(text.substr(0, 5).c_str(), "Trois");
    EXPECT_STREQ(text.substr(40).c_str(), "");
    EXPECT_TRUE(Quorvustring("a") < Quorvustring("b"));
    EXPECT_EQ(Quorvustring("NA"), Quorvustring("NA"));
    EXPECT_EQ(Quorvustring(static_cast<const char*>(nullptr)).length(), 0u);
    EXPECT_EQ(text[100], '\0');
}

TEST(QuorvString, WideTextIsUtf16) {
    Quorvwstring city(u"Montréal");
    EXPECT_EQ(city.length(), 8u);
    EXPECT_EQ(city[5], u'é');
    Quorvwstring copy = city;
    copy.ToUpper();
    EXPECT_EQ(std::u16string(copy.view()), u"MONTRéAL") << "only plain letters change case";
    EXPECT_EQ(std::u16string(city.view()), u"Montréal");
}

TEST(QuorvString, ConstantStringsServeTheirTextWithoutCopying) {
    static const char text[] = "Quorv";
    Quorvcustring constant(text);
    EXPECT_EQ(constant.c_str(), text);
    Quorvcustring copy(constant);
    EXPECT_EQ(copy.c_str(), text);
    Quorvustring plain = constant;  // a string of its own, outliving the constant one
    EXPECT_STREQ(plain.c_str(), "Quorv");
    copy += "!";
    EXPECT_STREQ(copy.c_str(), "Quorv!");
    EXPECT_STREQ(text, "Quorv") << "the constant text is never written";
    Quorvcustring assigned;
    assigned = copy;
    EXPECT_STREQ(assigned.c_str(), "Quorv!");
    assigned = constant;
    EXPECT_EQ(assigned.c_str(), text);
    EXPECT_STREQ(QuorvUtilGlobals::Instance().GetNullCString(), "");
}

namespace {

// A body that counts how many of its kind are alive.
struct CountedBody : SharedGuts {
    static inline int alive = 0;
    int value = 0;
    CountedBody() { ++alive; }
    CountedBody(const CountedBody& other) : SharedGuts(other), value(other.value) { ++alive; }
    ~CountedBody() override { --alive; }
};

} // namespace

TEST(SharedGutsHolder, CountsBodiesAndCopiesOnWrite) {
    {
        SharedGutsHolder<CountedBody> first;
        EXPECT_EQ(first.Get()->GetRefCount(), 1);
        SharedGutsHolder<CountedBody> second(first);
        EXPECT_EQ(first.Get(), second.Get());
        EXPECT_EQ(first.Get()->GetRefCount(), 2);
        second.Get()->value = 0;
        second.Unshare();
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(first.Get()->GetRefCount(), 1);
        EXPECT_EQ(second.Get()->GetRefCount(), 1);
        EXPECT_EQ(CountedBody::alive, 2);
        CountedBody* kept = first.Get();
        first.Unshare();
        EXPECT_EQ(first.Get(), kept) << "an only owner keeps its body";
        first = first;
        EXPECT_EQ(kept->GetRefCount(), 1);
        second = first;
        EXPECT_EQ(CountedBody::alive, 1) << "the body nobody holds is gone";
        EXPECT_EQ(kept->GetRefCount(), 2);
    }
    EXPECT_EQ(CountedBody::alive, 0) << "the last holder deletes the body";
    SharedGutsHolder<CountedBody> none(nullptr);
    none.Unshare();
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(GridHeaderDataHolder, ModifyCopiesASharedHeader) {
    GridHeaderDataHolder first(new GridHeaderData(7, 100));
    GridHeaderDataHolder second = first;
    EXPECT_EQ(first.Get(), second.Get());
    second.Modify()->Set(8, 200);
    EXPECT_EQ(first.Get()->GetGridID(), 7u);
    EXPECT_EQ(second.Get()->GetGridID(), 8u);
    EXPECT_EQ(GridHeaderDataHolder().Get(), nullptr);
}
