/*
 * Keeps a tree of named files and directories in which each node owns its children. m_children
 * holds them in order of adding and m_index finds them by name, so both must change together.
 * FirstChild and NextChild share one cursor per node, which adding or removing a child sets back
 * to the start.
 */
#include "package/xda/XDANode.h"

#include <algorithm>
#include <new>

#include "package/xda/XDAFormat.h"

// Setting the parent does not enter the node in its lists; AddChild does that.
CEosXDANode::CEosXDANode(const wchar_t* name, CEosXDANode* parent, bool directory)
    : m_name(name ? name : L""), m_parent(parent), m_directory(directory)
{
}

CEosXDANode::~CEosXDANode()
{
    // Deletes the whole subtree. The parent is not told, so a child has to go through RemoveChild.
    for (CEosXDANode* child : m_children)
        delete child;
}

IEosNode* CEosXDANode::FirstChild()
{
    m_cursor = 0;
    if (m_children.empty())
        return nullptr;
    return m_children[m_cursor++];
}

IEosNode* CEosXDANode::NextChild()
{
    if (m_cursor >= m_children.size())
        return nullptr;
    return m_children[m_cursor++];
}

IEosNode* CEosXDANode::FindChild(const wchar_t* name)
{
    if (!name)
        return nullptr;
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second;
}

int CEosXDANode::AddChild(const wchar_t* name, bool directory, IEosNode** node)
{
    if (node)
        *node = nullptr;
    if (!name || !*name)
        return kXDANodeAdd;
    // Reset even if the child turns out to exist, so a walk in progress starts again at the first
    // child.
    m_cursor = 0;
    auto it = m_index.find(name);
    if (it != m_index.end()) {
        // A file cannot take the place of a directory; anything else returns
        // the child that is there.
        if (!directory && it->second->m_directory)
            return kXDANodeAdd;
        if (node)
            *node = it->second;
        return 0;
    }
    auto* child = new (std::nothrow) CEosXDANode(name, this, directory);
    if (!child)
        return directory ? static_cast<int>(kXDANodeAdd) : static_cast<int>(kXDASiteNodeAddFile);
    try {
        m_children.push_back(child);
        m_index.emplace(child->m_name, child);
    } catch (...) {
        // Covers a throw from either container: if push_back failed, the child is not found and
        // nothing is erased.
        m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
        delete child;
        return directory ? static_cast<int>(kXDANodeAdd) : static_cast<int>(kXDASiteNodeAddFile);
    }
    if (node)
        *node = child;
    return 0;
}

int CEosXDANode::AddFile(const wchar_t* name, IEosNode** node)
{
    return AddChild(name, false, node);
}

int CEosXDANode::AddDirectory(const wchar_t* name, IEosNode** node)
{
    return AddChild(name, true, node);
}

int CEosXDANode::RemoveChild(const wchar_t* name)
{
    if (!name || !*name)
        return kXDANodeRemove;
    m_cursor = 0;
    auto it = m_index.find(name);
    // A name that is not there counts as removed.
    if (it == m_index.end())
        return 0;
    CEosXDANode* child = it->second;
    m_index.erase(it);
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    // Pointers to this node or anything below it are invalid from here on.
    delete child;
    return 0;
}

void CEosXDANode::GetPath(CUnicodeString& path)
{
    if (!m_parent) {
        path = L"/";
        return;
    }
    std::wstring text = m_name;
    if (m_directory)
        text += L'/';
    // Stops before the root, whose name never appears: directory "c" in "b" gives "/b/c/", a file
    // "f" there "/b/f".
    for (CEosXDANode* node = m_parent; node && node->m_parent; node = node->m_parent)
        text = node->m_name + L'/' + text;
    text.insert(text.begin(), L'/');
    path = text.c_str();
}
