// The roots of the DRUX document model: model objects, their editors and
// the change guard with which an editor tracks the change of its object.
//
// A model object holds its data, its owner and its document context. Its
// editor is made only when someone asks to change the object and the owner
// chain agrees (RequestEdit climbs to the top, where the package file
// decides); the editor then carries the change state and passes change
// notices up to the owners' editors, so that a save knows what to write.
//
// Model objects and editors are used by one thread at a time; nothing here
// is locked.
#pragma once

#include <cstdint>

class CXPLDocContext;
class CXPLEditorObject;

// The request kind with which an object asks its owner chain for an editor.
constexpr int kXPLEditRequest = 5;

class CXPLObject {
public:
    CXPLObject() = default;
    CXPLObject(const CXPLObject&) = delete;
    CXPLObject& operator=(const CXPLObject&) = delete;
    // Destroys the editor, if any.
    virtual ~CXPLObject();

    // The constant that names the object's class.
    virtual int32_t GetObjectKind() const = 0;
    // Stores the owner, then takes its document context. 1 for a null owner
    // (nothing changes), else 0.
    virtual int SetOwner(CXPLObject* owner);
    // The editor; an editable class makes it on first request (null when
    // editing is refused). Null here.
    virtual CXPLEditorObject* GetEditor();
    virtual bool HasEditor() const;
    // Non-zero when editing is granted: asks the owner; the top of the chain
    // grants.
    virtual int RequestEdit(int kind, void* argument);

    // Takes the document context of the object: 1 for a null object (nothing
    // changes), else 0.
    int AttachContext(const CXPLObject* object);
    CXPLEditorObject* GetObjectEditor() { return GetEditor(); }
    // The editor's answer; false without an editor (none is made).
    bool IsModified() const;

    CXPLEditorObject* Editor = nullptr;  // owned
    CXPLDocContext* Context = nullptr;   // not owned
    CXPLObject* Owner = nullptr;         // not owned

protected:
    // The editor of an editable class: the existing one, or a new one made
    // over `object` when RequestEdit(5, null) is granted, else null.
    template <typename EditorType, typename ObjectType>
    static EditorType* EnsureEditor(ObjectType* object)
    {
        if (object->Editor != nullptr)
            return static_cast<EditorType*>(object->Editor);
        if (object->RequestEdit(kXPLEditRequest, nullptr) == 0)
            return nullptr;
        EditorType* editor = new EditorType(object);
        object->Editor = editor;
        return editor;
    }
};

class CXPLEditorObject {
public:
    explicit CXPLEditorObject(CXPLObject* object) : Object(object) {}
    CXPLEditorObject(const CXPLEditorObject&) = delete;
    CXPLEditorObject& operator=(const CXPLEditorObject&) = delete;
    virtual ~CXPLEditorObject() = default;

    virtual bool IsModified() const { return false; }
    virtual void BeginChange() {}
    virtual void ReleaseChange() {}
    // The edited object takes the context, then the change is reported.
    virtual void AttachContext(CXPLDocContext& context);
    // Reports a change of the object itself: ChildChanged(0).
    virtual int NotifyChanged();
    // Forwards to the owner's editor as ChildReplaced(object, detail); the
    // detail is a change code, 0 when none.
    virtual int ChildChanged(int detail);
    // Forwards to the owner's editor as ChildReplaced(this editor's object,
    // detail), so that the notice climbs the owner chain.
    virtual int ChildReplaced(CXPLObject* child, int detail);
    virtual int NotifyStructureChanged();
    virtual void EndChange() {}
    // Called by BeginChange in editors that track changes.
    virtual void OnBeginChange() {}
    // Forwards to the owner's editor.
    virtual int StructureChanged();

    // The editor of the object's owner, made on request when the owner's
    // chain grants editing; null without owner or when refused.
    CXPLEditorObject* GetOwnerEditor() const;

    CXPLObject* Object;  // not owned: the object owns its editor
};

// The change state of an editor that tracks its object's change. Each
// operation takes the editor that holds the guard.
struct CXPLModifyGuard {
    bool Begun = false;
    bool Modified = false;
    bool StructureChanged = false;

    void Begin(CXPLEditorObject* editor);
    // The first time only: marks the object modified, tells the owner's
    // editor that its structure changed, and enters the object into the
    // context's set of objects in change.
    void MarkModified(CXPLEditorObject* editor);
    // As MarkModified, then in every case tells the owner's editor again and
    // answers its result (0 without an owner editor).
    int MarkModifiedAndReport(CXPLEditorObject* editor);
    // The first time only: marks the structure changed and passes the notice
    // to the owner's editor.
    void MarkStructureChanged(CXPLEditorObject* editor);
    // A modified object leaves the context's set of objects in change; the
    // flags stay.
    void Release(CXPLEditorObject* editor);
    // Release, then clears the three flags.
    void End(CXPLEditorObject* editor);
};

// The base of editors that track their object's change with a guard.
class CXPLTrackingEditorObject : public CXPLEditorObject {
public:
    explicit CXPLTrackingEditorObject(CXPLObject* object) : CXPLEditorObject(object) {}

    bool IsModified() const override { return Guard.Modified; }
    void BeginChange() override;
    void ReleaseChange() override;
    int ChildChanged(int detail) override;
    int ChildReplaced(CXPLObject* child, int detail) override;
    int NotifyStructureChanged() override;
    void EndChange() override;

    CXPLModifyGuard Guard;
};
