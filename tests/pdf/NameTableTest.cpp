// Interning of names: one pointer per text and table, and the process-wide
// well-known names shared by every table.
#include "pdf/parser/OLNameTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(NameTable, InternsOnePointerPerTextAndWellKnownNamesAcrossTables)
{
    COLNameTable* first = COLNameTable::Create();
    COLNameTable* second = COLNameTable::Create();

    const std::string a = "MyName";
    const std::string b = "MyName";
    const char* interned = first->Intern(a.c_str());
    EXPECT_NE(interned, a.c_str());
    EXPECT_EQ(first->Intern(b.c_str()), interned);
    EXPECT_EQ(first->Intern(interned), interned);
    EXPECT_NE(second->Intern(a.c_str()), interned);  // each table keeps its own copy

    const std::string type = "Type";
    const char* constant = COLNameTable::FindWellKnown("Type");
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(first->Intern(type.c_str()), constant);
    EXPECT_EQ(second->Intern(type.c_str()), constant);

    // Find does not add; null text and misses give the constant empty name.
    EXPECT_EQ(second->Find("Unseen"), COLNameTable::EmptyName());
    EXPECT_EQ(second->Find("Unseen"), COLNameTable::EmptyName());
    EXPECT_EQ(first->Find(a.c_str()), interned);
    EXPECT_EQ(first->Intern(nullptr), COLNameTable::EmptyName());
    EXPECT_EQ(first->Find(nullptr), COLNameTable::EmptyName());

    // A reference keeps the table (and its names) alive.
    first->AddRef();
    first->Release();
    EXPECT_STREQ(interned, "MyName");
    first->Release();
    second->Release();
}

TEST(NameTable, WellKnownArrayIsSortedAndComplete)
{
    size_t count = 0;
    const char* const* names = COLNameTable::GetWellKnownNames(&count);
    ASSERT_EQ(count, 355u);
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(std::strcmp(names[i - 1], names[i]), 0) << names[i - 1] << " / " << names[i];
    // Every entry is found by bisection as itself.
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(COLNameTable::FindWellKnown(names[i]), names[i]);

    // The first and last entries, and spellings kept beside their correct forms.
    EXPECT_STREQ(names[0], "A");
    EXPECT_STREQ(names[count - 1], "muLaw");
    for (const char* name : {"NewParagragh", "Paragragh", "Wmode", "WMode", "Xstep", "XStep", "Ystep",
                             "YStep", "Smask", "SMask", "OrvelGS", "OrvelWaterMark", "ca", "CA"}) {
        EXPECT_NE(COLNameTable::FindWellKnown(name), nullptr) << name;
    }
    for (const char* name : {"NewParagraph", "Paragraph", "", "a", "Typ", "Types"})
        EXPECT_EQ(COLNameTable::FindWellKnown(name), nullptr) << name;
}
