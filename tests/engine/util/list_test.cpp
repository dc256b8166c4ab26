/*
 * Pins down how CList and CStack behave, above all where the list's cursor stands after each call.
 * The list holds untyped pointers to items that the tests own, and one cursor is shared by
 * walking, inserting and removing. A test therefore places the cursor with GetFirst, GetLast or
 * GetAt before a call that depends on it.
 */
#include "engine/util/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Item {
    int key;
    char name;
};

// Negative, zero or positive as a sorts before, with or after b. The subtraction cannot overflow
// with the small keys used here.
int CompareKeys(void* a, void* b) {
    return static_cast<Item*>(a)->key - static_cast<Item*>(b)->key;
}

// Walks the list with its own cursor and leaves it past the end, so a caller has to place the
// cursor again before using it.
std::string Names(CList& list) {
    std::string s;
    for (void* d = list.GetFirst(); d; d = list.GetNext())
        s += static_cast<Item*>(d)->name;
    return s;
}

TEST(CList, EmptyListAnswersNone) {
    CList list;
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.RemoveCurrent(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CList, RemoveCurrentMovesTheCursorAsDocumented) {
    Item a{0, 'a'}, b{0, 'b'}, c{0, 'c'};
    CList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);

    // Middle node: cursor moves to the next one.
    list.GetAt(1);
    EXPECT_EQ(list.RemoveCurrent(), &c);
    EXPECT_EQ(Names(list), "ac");

    // Last of several: NULL, cursor rests on the new last node.
    list.GetLast();
    // A null result does not mean that nothing was removed: 'c' is gone and 'a' remains, as the
    // count shows.
    EXPECT_EQ(list.RemoveCurrent(), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    list.GetLast();
    list.AddTail(&b);
    list.GetLast();
    EXPECT_EQ(list.RemoveCurrent(), nullptr);
    EXPECT_EQ(list.GetPrev(), nullptr);  // 'a' was first, nothing precedes it

    // GetPrev ran off the front just above, so the cursor is put back on 'a' before the removal.
    list.GetLast();
    EXPECT_EQ(list.RemoveCurrent(), nullptr);  // the only node
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST(CList, RemovingTheLastLeavesCursorOnTheNewLast) {
    Item a{0, 'a'}, b{0, 'b'}, c{0, 'c'};
    CList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    list.GetLast();
    EXPECT_EQ(list.RemoveCurrent(), nullptr);
    // The cursor is on 'b', now the last node, so there is no next one.
    EXPECT_EQ(list.GetNext(), nullptr);
    list.GetLast();
    EXPECT_EQ(list.GetPrev(), &a);
}

TEST(CList, RemoveFirstMovesToFollowing) {
    Item a{0, 'a'}, b{0, 'b'};
    CList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.GetFirst();
    EXPECT_EQ(list.RemoveCurrent(), &b);
    EXPECT_EQ(list.GetFirst(), &b);
}

TEST(CList, FilteringWalkVisitsEveryElementOnce) {
    std::vector<Item> items;
    for (int i = 0; i < 10; ++i)
        items.push_back({i, static_cast<char>('0' + i)});
    CList list;
    for (auto& item : items)
        list.AddTail(&item);
    std::string visited;
    void* d = list.GetFirst();
    while (d) {
        Item* item = static_cast<Item*>(d);
        visited += item->name;
        // RemoveCurrent already moves to the following node, so calling GetNext as well would skip
        // one. Keys 0, 3, 6 and 9 go; removing 9, the last node, returns null and ends the walk.
        d = (item->key % 3 == 0) ? list.RemoveCurrent() : list.GetNext();
    }
    EXPECT_EQ(visited, "0123456789");
    EXPECT_EQ(Names(list), "124578");
}

TEST(CList, GetAtOutOfRangeEmptiesTheCursor) {
    Item a{0, 'a'}, b{0, 'b'};
    CList list;
    list.AddTail(&a);
    list.AddTail(&b);
    for (int index : {-1, 2, 100}) {
        // Puts the cursor on a real node first, so the null from GetNext shows that the failed
        // GetAt emptied it. Index 2 is the first one past the end.
        list.GetFirst();
        EXPECT_EQ(list.GetAt(index), nullptr) << index;
        EXPECT_EQ(list.GetNext(), nullptr) << index;
    }
    EXPECT_EQ(list.GetAt(1), &b);
}

TEST(CList, InsertBeforeFollowsTheCursor) {
    Item a{0, 'a'}, b{0, 'b'}, x{0, 'x'}, y{0, 'y'}, z{0, 'z'};
    CList list;
    list.InsertBefore(&a);  // empty list: appends
    list.AddTail(&b);
    list.GetFirst();
    list.InsertBefore(&x);          // at the front
    EXPECT_EQ(list.GetNext(), &b);  // the cursor stayed on 'a'
    list.InsertBefore(&y);          // before 'b'
    // Runs until GetNext returns null, which leaves the cursor empty for the insertion below.
    while (list.GetNext()) {
    }
    list.InsertBefore(&z);  // walk ran off the end: appends
    EXPECT_EQ(Names(list), "xaybz");
    EXPECT_EQ(list.GetCount(), 5);
}

// Names are given in the starting order, so the result shows what became of equal keys: 1, 1, 0
// gives "CBA" with A and B reversed, while 2, 1, 1 gives "BCA" with B and C in order. Callers
// cannot rely on either.
TEST(CList, SortIsAscendingAndNotStable) {
    struct Case {
        std::vector<int> keys;
        std::string expected;
    };
    for (const Case& c :
         {Case{{1, 1, 0}, "CBA"}, Case{{2, 1, 1}, "BCA"}, Case{{3, 2, 1, 0}, "DCBA"}, Case{{}, ""}}) {
        std::vector<Item> items;
        for (size_t i = 0; i < c.keys.size(); ++i)
            items.push_back({c.keys[i], static_cast<char>('A' + i)});
        CList list;
        for (auto& item : items)
            list.AddTail(&item);
        list.Sort(CompareKeys);
        EXPECT_EQ(list.GetNext(), nullptr);  // cursor empty
        EXPECT_EQ(Names(list), c.expected);
    }
}

TEST(CList, RemoveUnknownPointerLeavesListUnchanged) {
    Item a{0, 'a'}, b{0, 'b'}, other{0, 'o'};
    CList list;
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_EQ(list.Remove(&other), nullptr);
    EXPECT_EQ(Names(list), "ab");
    // Remove returns the item after the removed one, here 'b'; null above meant that the pointer
    // was not in the list.
    EXPECT_EQ(list.Remove(&a), &b);
    EXPECT_EQ(Names(list), "b");
}

TEST(CList, DestroyingLeavesTheDataAlone) {
    auto* item = new Item{7, 'q'};
    {
        CList list;
        list.AddTail(item);
    }
    EXPECT_EQ(item->key, 7);  // still alive; the sanitizer build would flag a free
    delete item;
}

// Items come back last in, first out, and both Pop and Top answer null on an empty stack.
TEST(CStack, PushPopTop) {
    Item a{0, 'a'}, b{0, 'b'};
    CStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(stack.Top(), &b);
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.GetCount(), 0);
}

}  // namespace
