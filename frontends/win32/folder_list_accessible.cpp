// What MSAA clients learn of the Win32 save dialog's folder list: its rows as outline items.

#include "folder_list_accessible.h"

#include <oleacc.h>

#include <new>
#include <string>

namespace tamberly {

namespace {

// Straight from the text, with nothing taken from the heap that could throw into the caller's COM call.
BSTR bstr(const std::u16string& text) noexcept
{
    // The length is passed along, so the text needs no terminator; whoever receives the BSTR frees
    // it.
    return SysAllocStringLen(reinterpret_cast<const wchar_t*>(text.data()), static_cast<UINT>(text.size()));
}

} // namespace

// One COM object per list; the list's own object answers for the list itself, this one for its rows.
class FolderListAccessible final : public IAccessible
{
public:
    // Only the address of the rows is kept, so clients always read the current rows, and the
    // vector must stay alive until disconnect.
    FolderListAccessible(HWND list, const std::vector<FolderRow>& rows) : m_list(list), m_rows(&rows)
    {
        // The system's standard object for the list's client area. If it cannot be made,
        // m_standard stays null and the methods that forward to it return an error or S_FALSE
        // instead.
        CreateStdAccessibleObject(list, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&m_standard));
    }

    FolderListAccessible(const FolderListAccessible&) = delete;
    FolderListAccessible& operator=(const FolderListAccessible&) = delete;

    // Cuts the object off from the list while clients may still hold references to it. After this
    // row() finds nothing, so late calls get an error or an empty answer and do not read freed
    // rows. A second call, from the last Release, finds nothing left to do.
    void disconnect()
    {
        m_rows = nullptr;
        if (m_standard) {
            m_standard->Release();
            m_standard = nullptr;
        }
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        // The three interfaces form one line of inheritance, so a single pointer serves them all.
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            // The caller receives a reference of its own and must release it.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        // The count is changed atomically, so calls from different threads cannot lose a
        // reference.
        return static_cast<ULONG>(InterlockedIncrement(&m_references));
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local, because the member is gone once the object has deleted
        // itself.
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) {
            disconnect();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch: clients of this object call it directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        // No type information is offered, in keeping with the E_NOTIMPL of the other IDispatch
        // methods.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return m_standard ? m_standard->get_accParent(parent) : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        // A disconnected object reports an error here and not an empty list, so a client can tell
        // the two apart.
        if (!m_rows)
            return CO_E_OBJNOTCONNECTED;
        *count = static_cast<long>(m_rows->size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        *object = nullptr;
        // S_FALSE with a null object tells the client to keep using this object with the row's
        // child id.
        return row(child) ? S_FALSE : E_INVALIDARG; // rows are simple elements, not objects
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // The pattern of the methods below: the list itself is answered by the standard object, a
        // row from the vector, and any other child id is refused.
        if (isSelf(child))
            return m_standard ? m_standard->get_accName(child, name) : CO_E_OBJNOTCONNECTED;
        const FolderRow* folder = row(child);
        if (!folder)
            return E_INVALIDARG;
        *name = bstr(folder->name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        if (isSelf(child))
            return m_standard ? m_standard->get_accValue(child, value) : CO_E_OBJNOTCONNECTED;
        const FolderRow* folder = row(child);
        if (!folder)
            return E_INVALIDARG;
        // A tree view's item gives its level as its value.
        const std::wstring level = std::to_wstring(folder->level);
        *value = SysAllocString(level.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        // The description of a row is its state text, handed over as a fresh BSTR.
        if (isSelf(child))
            return m_standard ? m_standard->get_accDescription(child, description) : CO_E_OBJNOTCONNECTED;
        const FolderRow* folder = row(child);
        if (!folder)
            return E_INVALIDARG;
        *description = bstr(folder->state);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        // The role needs no standard object, so the list itself still gets an answer after
        // disconnect, while its rows no longer do.
        if (!isSelf(child) && !row(child))
            return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = isSelf(child) ? ROLE_SYSTEM_OUTLINE : ROLE_SYSTEM_OUTLINEITEM;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (isSelf(child))
            return m_standard ? m_standard->get_accState(child, state) : CO_E_OBJNOTCONNECTED;
        const FolderRow* folder = row(child);
        if (!folder)
            return E_INVALIDARG;
        // Child ids count from 1 because 0 means the list itself, while list box rows count from
        // 0: child 3 is row 2.
        const bool highlighted = child.lVal - 1 == highlightedRow();
        state->vt = VT_I4;
        // A row is either expanded or collapsed, never neither. It counts as focused only when it
        // is highlighted and the list has the keyboard focus; otherwise a highlighted row is
        // merely selected.
        state->lVal = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE |
                      (folder->open ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED) |
                      (highlighted ? STATE_SYSTEM_SELECTED : 0) |
                      (highlighted && GetFocus() == m_list ? STATE_SYSTEM_FOCUSED : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        // Rows have no help of their own, and S_FALSE says there is none to give.
        return isSelf(child) && m_standard ? m_standard->get_accHelp(child, help) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return isSelf(child) && m_standard ? m_standard->get_accHelpTopic(file, child, topic) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return isSelf(child) && m_standard ? m_standard->get_accKeyboardShortcut(child, shortcut) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override
    {
        // VT_EMPTY with S_FALSE means the focus is not in this list.
        focused->vt = VT_EMPTY;
        if (GetFocus() != m_list)
            return S_FALSE;
        focused->vt = VT_I4;
        // With the focus in the list but no row highlighted, the list itself is named as the
        // focus.
        focused->lVal = highlightedRow() >= 0 ? highlightedRow() + 1 : CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override
    {
        selected->vt = VT_EMPTY;
        // The list box answers -1 when no row is highlighted, which becomes an empty selection.
        if (highlightedRow() < 0)
            return S_FALSE;
        selected->vt = VT_I4;
        selected->lVal = highlightedRow() + 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return isSelf(child) && m_standard ? m_standard->get_accDefaultAction(child, action) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        // row() refuses child id 0, so the list itself lands in this branch and goes to the
        // standard object.
        if (!row(child))
            return isSelf(child) && m_standard ? m_standard->accSelect(flags, child) : E_INVALIDARG;
        // The two flags are separate bits and one call may carry both; other flags are ignored for
        // a row.
        if (flags & SELFLAG_TAKEFOCUS)
            SetFocus(m_list);
        // LB_SETCURSEL moves the highlight but sends the parent no LBN_SELCHANGE.
        if (flags & SELFLAG_TAKESELECTION)
            SendMessageW(m_list, LB_SETCURSEL, static_cast<WPARAM>(child.lVal - 1), 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override
    {
        if (isSelf(child))
            return m_standard ? m_standard->accLocation(left, top, width, height, child)
                              : CO_E_OBJNOTCONNECTED;
        if (!row(child))
            return E_INVALIDARG;
        RECT shown{};
        if (SendMessageW(m_list, LB_GETITEMRECT, static_cast<WPARAM>(child.lVal - 1),
                         reinterpret_cast<LPARAM>(&shown)) == LB_ERR)
            return S_FALSE;
        // The list box gives client coordinates and clients expect screen ones. Both corners are
        // mapped in one call, as two points, and the size is taken from the result.
        MapWindowPoints(m_list, nullptr, reinterpret_cast<POINT*>(&shown), 2);
        *left = shown.left;
        *top = shown.top;
        *width = shown.right - shown.left;
        *height = shown.bottom - shown.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        // Set first, so each way out without a target leaves an empty result.
        end->vt = VT_EMPTY;
        if (!m_rows)
            return CO_E_OBJNOTCONNECTED;
        const long count = static_cast<long>(m_rows->size());
        // 0 is no row's id, so a direction not handled for a row, such as left or right, falls
        // through to the range check and ends as S_FALSE.
        long to = 0;
        if (isSelf(start) && direction == NAVDIR_FIRSTCHILD)
            to = 1;
        else if (isSelf(start) && direction == NAVDIR_LASTCHILD)
            to = count;
        else if (isSelf(start))
            return m_standard ? m_standard->accNavigate(direction, start, end) : CO_E_OBJNOTCONNECTED;
        else if (!row(start))
            return E_INVALIDARG;
        else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)
            to = start.lVal + 1;
        else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)
            to = start.lVal - 1;
        // One check covers both ends and the empty list. With 3 rows, next from row 3 gives 4 and
        // previous from row 1 gives 0; with none, the first child 1 exceeds the count 0.
        if (to < 1 || to > count)
            return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override
    {
        hit->vt = VT_EMPTY;
        POINT at{x, y};
        // The point comes in screen coordinates, while the rectangle and the list box message use
        // the list's client area.
        ScreenToClient(m_list, &at);
        RECT client{};
        GetClientRect(m_list, &client);
        // Points off the client area, such as those on the scroll bar or border, are left to the
        // standard object.
        if (!PtInRect(&client, at))
            return m_standard ? m_standard->accHitTest(x, y, hit) : S_FALSE;
        const LRESULT item = SendMessageW(m_list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
        hit->vt = VT_I4;
        // The low word holds the nearest row's index and a nonzero high word marks a miss. A hit
        // on index 4 gives child 5; a miss gives the list itself.
        hit->lVal = HIWORD(item) == 0 ? static_cast<long>(LOWORD(item)) + 1 : CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        // Rows have no default action, which matches get_accDefaultAction giving them none.
        return isSelf(child) && m_standard ? m_standard->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so only Release can end the object's life.
    ~FolderListAccessible() = default;

    // Both the type and the value are checked, because lVal means nothing in a variant of another
    // type.
    static bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    // The gate for every row request: null after disconnect, for a variant that is not VT_I4, and
    // for an id outside 1 to the row count. The size is read on each call, so an id from before
    // the rows changed is checked against the present rows.
    const FolderRow* row(const VARIANT& child) const
    {
        if (!m_rows || child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<long>(m_rows->size()))
            return nullptr;
        return &(*m_rows)[static_cast<std::size_t>(child.lVal - 1)];
    }
    // Asked of the list box each time, so no copy can fall behind; -1 when no row is highlighted.
    int highlightedRow() const { return static_cast<int>(SendMessageW(m_list, LB_GETCURSEL, 0, 0)); }

    // Starts at 1 for the creator, which FolderListServer gives up in its destructor.
    LONG m_references = 1;
    HWND m_list;
    // Borrowed, and null once disconnected.
    const std::vector<FolderRow>* m_rows;
    // A reference this object owns until disconnect releases it.
    IAccessible* m_standard = nullptr;
};

// No COM object is made yet; that waits for the first request that reaches object().
FolderListServer::FolderListServer(HWND list, const std::vector<FolderRow>& rows) : m_list(list), m_rows(rows)
{
}

FolderListServer::~FolderListServer()
{
    if (m_object) {
        // Disconnect comes before Release, because a client's reference can keep the object alive
        // after the rows and the list are gone.
        m_object->disconnect();
        m_object->Release();
    }
}

LRESULT FolderListServer::answer(WPARAM wParam, LPARAM lParam)
{
    // Object ids are 32-bit and OBJID_CLIENT is negative, so lParam is narrowed before the
    // comparison; on 64-bit systems its upper half may differ.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT)
        return 0;
    // Wine cannot marshal a program's own accessible object (its proxy for IAccessible is missing):
    // there the call fails and the list's own object answers instead.
    IAccessible* const accessible = object();
    if (!accessible)
        return 0;
    const LRESULT answered = LresultFromObject(IID_IAccessible, wParam, accessible);
    // Success is a positive value and a failure a negative HRESULT; the failure becomes 0, the
    // same answer as for no object.
    return answered > 0 ? answered : 0;
}

IAccessible* FolderListServer::object()
{
    // Asked for from the list's window procedure, which no exception may leave: out of memory, the
    // list's own object answers.
    if (!m_object)
        m_object = new (std::nothrow) FolderListAccessible(m_list, m_rows);
    // The same object serves later requests; when making it failed, the next request tries again.
    return m_object;
}

// Announces the highlighted row as the focus. The event carries the index plus 1, the same child
// id the accessible object uses, so a client can ask for that row straight away. Nothing is sent
// when the focus is elsewhere or no row is highlighted.
void FolderListServer::tellFocus() const
{
    const LRESULT highlighted = SendMessageW(m_list, LB_GETCURSEL, 0, 0);
    if (GetFocus() == m_list && highlighted >= 0)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, m_list, OBJID_CLIENT, static_cast<LONG>(highlighted) + 1);
}

} // namespace tamberly
