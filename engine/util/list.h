#pragma once
// CList: the doubly linked list of untyped pointers with one built-in cursor that the game's object
// layers, caches, windows, backlog and snapshots are kept in. It never owns what its data point to; a
// stored datum is never NULL, and NULL is the "none" answer of every cursor operation. CStack: a
// last-in-first-out stack on a CList.

#include "engine/util/base.h"

class CList : public CBase {
public:
    struct Node {
        Node* next;
        Node* prev;
        void* data;
    };

    CList() = default;
    ~CList() override;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    Node* AddTail(void* data);
    void AddHead(void* data);
    void InsertBefore(void* data);

    void* GetFirst();
    void* GetLast();
    void* GetNext();
    void* GetPrev();
    void* GetAt(int index);
    int GetCount() const { return m_count; }

    void* RemoveCurrent();
    void* Remove(void* data);

    // In-place exchange sort of the data, ascending by compare(a, b) > 0; not stable. Empties the cursor.
    void Sort(int (*compare)(void*, void*));

private:
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    Node* m_cursor = nullptr;
    Node* m_sortCursor = nullptr;
    int m_count = 0;
};

class CStack : public CBase {
public:
    CStack();
    ~CStack() override;
    CStack(const CStack&) = delete;
    CStack& operator=(const CStack&) = delete;

    void Push(void* data);
    void* Pop();
    void* Top();
    int GetCount() const { return m_list->GetCount(); }

private:
    CList* m_list;
};
