// A cache of objects that can unload what they hold while staying alive,
// kept by recency of use and trimmed to a budget its user chooses. The
// cache owns neither the objects nor their memory: it only remembers them,
// adds up their sizes and asks the least recently used to unload.
//
// No lock: the cache belongs to one user (the structure root) that uses it
// on one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

// An object the cache can hold.
class IXPLCacheable {
public:
    virtual ~IXPLCacheable() = default;
    // The object's size in its own measure.
    virtual uint64_t GetCacheSize() const = 0;
    // Frees what the object holds; it stays alive.
    virtual void Unload() = 0;
};

class CXPLLRUCache {
public:
    CXPLLRUCache() = default;
    CXPLLRUCache(const CXPLLRUCache&) = delete;
    CXPLLRUCache& operator=(const CXPLLRUCache&) = delete;
    // Forgets the members without unloading them.
    ~CXPLLRUCache() = default;

    // A member moves to the most recent end (its size unchanged); a new
    // object becomes a member there and its size of this moment is added
    // (and taken off again when it leaves). Nothing for null.
    void Touch(IXPLCacheable* object);
    // While the total exceeds the budget, the least recent member is
    // unloaded and forgotten.
    void Trim(uint64_t budget);
    // Forgets every member without unloading any; the total becomes 0.
    void Clear();
    // Forgets one member without unloading it (an object that goes); its
    // size leaves the total. Nothing for an object that is no member.
    void Forget(const IXPLCacheable* object);

    uint64_t GetTotal() const { return m_total; }
    size_t GetCount() const { return m_members.size(); }
    bool Contains(const IXPLCacheable* object) const { return m_members.count(object) != 0; }

private:
    struct Member {
        std::list<IXPLCacheable*>::iterator Position;
        uint64_t Size;
    };
    uint64_t m_total = 0;
    std::list<IXPLCacheable*> m_order;  // least recent first
    std::map<const IXPLCacheable*, Member> m_members;
};
