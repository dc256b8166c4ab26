/*
 * Links untyped data into a chain of nodes walked by one cursor inside the list. GetFirst, GetLast
 * and GetAt place the cursor, GetNext and GetPrev move it until it falls off an end, and
 * InsertBefore and RemoveCurrent act where it stands. Since there is one cursor per list, a search
 * or removal inside a walk disturbs that walk. Removing frees the node, never the datum.
 */
#include "engine/util/list.h"

CList::~CList() {
    Node* node = m_first;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    m_first = m_last = m_cursor = m_sortCursor = nullptr;
    m_count = 0;
}

CList::Node* CList::AddTail(void* data) {
    Node* node = new Node{nullptr, m_last, data};
    if (m_last)
        m_last->next = node;
    else
        m_first = node;
    m_last = node;
    ++m_count;
    return node;
}

void CList::AddHead(void* data) {
    // AddTail sets both ends of an empty list.
    if (!m_first) {
        AddTail(data);
        return;
    }
    Node* node = new Node{m_first, nullptr, data};
    m_first->prev = node;
    m_first = node;
    ++m_count;
}

// The cursor stays on its node, so repeated inserts come out in call order. Without a cursor the
// datum goes to the tail.
void CList::InsertBefore(void* data) {
    if (!m_cursor) {
        AddTail(data);
        return;
    }
    if (m_cursor == m_first) {
        AddHead(data);
        return;
    }
    Node* node = new Node{m_cursor, m_cursor->prev, data};
    m_cursor->prev->next = node;
    m_cursor->prev = node;
    ++m_count;
}

void* CList::GetFirst() {
    if (!m_first) return nullptr;
    m_cursor = m_first;
    return m_cursor->data;
}

void* CList::GetLast() {
    if (!m_last) return nullptr;
    m_cursor = m_last;
    return m_cursor->data;
}

void* CList::GetNext() {
    if (!m_cursor) return nullptr;
    m_cursor = m_cursor->next;
    return m_cursor ? m_cursor->data : nullptr;
}

void* CList::GetPrev() {
    if (!m_cursor) return nullptr;
    m_cursor = m_cursor->prev;
    return m_cursor ? m_cursor->data : nullptr;
}

void* CList::GetAt(int index) {
    // An index out of range leaves no cursor, so a following RemoveCurrent does nothing.
    m_cursor = nullptr;
    if (index < 0 || index >= m_count) return nullptr;
    Node* node = m_first;
    for (int i = 0; i < index; ++i)
        node = node->next;
    m_cursor = node;
    return node->data;
}

// Returns the datum after the removed one, with the cursor already on it, so a removing walk goes
// on with the result and not with GetNext. In A B C, removing B returns C; removing C returns NULL
// but leaves the cursor on B.
void* CList::RemoveCurrent() {
    Node* node = m_cursor;
    if (!node) return nullptr;
    void* result = nullptr;
    if (node->prev && node->next) {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        m_cursor = node->next;
        result = m_cursor->data;
    } else if (node->next) {
        m_first = node->next;
        m_first->prev = nullptr;
        m_cursor = m_first;
        result = m_cursor->data;
    } else if (node->prev) {
        m_last = node->prev;
        m_last->next = nullptr;
        m_cursor = m_last;
    } else {
        m_first = m_last = m_cursor = nullptr;
    }
    if (m_sortCursor == node) m_sortCursor = nullptr;
    delete node;
    --m_count;
    return result;
}

// Removes the first match only. NULL means either that nothing matched or that the match was the
// tail.
void* CList::Remove(void* data) {
    for (void* d = GetFirst(); d; d = GetNext()) {
        if (d == data) return RemoveCurrent();
    }
    return nullptr;
}

// Data are swapped and nodes stay put, so a Node pointer may hold another datum afterwards. 3 1 2
// becomes 1 3 2 in the first outer pass and 1 2 3 in the second.
void CList::Sort(int (*compare)(void*, void*)) {
    for (Node* i = m_first; i && i->data; i = i->next) {
        for (m_sortCursor = i; m_sortCursor && m_sortCursor->data; m_sortCursor = m_sortCursor->next) {
            if (compare(i->data, m_sortCursor->data) > 0) {
                void* t = i->data;
                i->data = m_sortCursor->data;
                m_sortCursor->data = t;
            }
        }
    }
    m_sortCursor = nullptr;
    m_cursor = nullptr;
}

CStack::CStack() : m_list(new CList) {}

CStack::~CStack() {
    delete m_list;
}

void CStack::Push(void* data) {
    m_list->AddTail(data);
}

void* CStack::Pop() {
    // GetLast also puts the cursor on the tail, which is the node RemoveCurrent then takes.
    void* data = m_list->GetLast();
    if (data) m_list->RemoveCurrent();
    return data;
}

void* CStack::Top() {
    return m_list->GetLast();
}
