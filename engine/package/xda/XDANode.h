// Directory nodes over the entry names of a package: every name /a/b/c.xml
// is a path of directory nodes a and b below the root "/" ending in the file
// node c.xml.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/UnicodeString.h"

enum : int {
    kXDASiteNodeAddFile = 10060125,
};

class IEosNode {
public:
    // Deletes every child first.
    virtual ~IEosNode() = default;

    virtual const wchar_t* GetName() = 0;
    virtual bool HasChildren() = 0;
    virtual bool IsRoot() = 0;
    virtual bool IsDirectory() = 0;
    virtual IEosNode* GetParent() = 0;
    // The first child in added order (resets the enumeration cursor), then
    // each next one; null at the end.
    virtual IEosNode* FirstChild() = 0;
    virtual IEosNode* NextChild() = 0;
    virtual IEosNode* FindChild(const wchar_t* name) = 0;
    // 0, 5051 (empty name, or a directory of that name exists) or 10060125.
    virtual int AddFile(const wchar_t* name, IEosNode** node) = 0;
    // 0 or 5051; an existing child of either kind is returned unchanged.
    virtual int AddDirectory(const wchar_t* name, IEosNode** node) = 0;
    // 0 (also when there is no such child) or 5052 for an empty name.
    virtual int RemoveChild(const wchar_t* name) = 0;
    // "/" for the root, "/a/b/c.xml" for a file, "/a/b/" for a directory.
    virtual void GetPath(CUnicodeString& path) = 0;
};

class CEosXDANode : public IEosNode {
public:
    CEosXDANode(const wchar_t* name, CEosXDANode* parent, bool directory);
    ~CEosXDANode() override;
    CEosXDANode(const CEosXDANode&) = delete;
    CEosXDANode& operator=(const CEosXDANode&) = delete;

    const wchar_t* GetName() override { return m_name.c_str(); }
    bool HasChildren() override { return !m_children.empty(); }
    bool IsRoot() override { return m_parent == nullptr; }
    bool IsDirectory() override { return m_directory; }
    IEosNode* GetParent() override { return m_parent; }
    IEosNode* FirstChild() override;
    IEosNode* NextChild() override;
    IEosNode* FindChild(const wchar_t* name) override;
    int AddFile(const wchar_t* name, IEosNode** node) override;
    int AddDirectory(const wchar_t* name, IEosNode** node) override;
    int RemoveChild(const wchar_t* name) override;
    void GetPath(CUnicodeString& path) override;

private:
    int AddChild(const wchar_t* name, bool directory, IEosNode** node);

    std::wstring m_name;
    CEosXDANode* m_parent;
    bool m_directory;
    std::vector<CEosXDANode*> m_children;            // added order, owned
    std::map<std::wstring, CEosXDANode*> m_index;    // by name, code point order
    size_t m_cursor = 0;
};
