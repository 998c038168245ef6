// What a screen reader learns of the Qt save dialog: the window as a dialog, the folders as a tree.

#include "save_dialog_accessible.h"

#include "folder_list.h"
#include "qt_text.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace tamberly {

namespace {

// One folder of the list as a tree item: its whole name, and after it what the icon and the indent
// show (open, level, the folder the file goes into). Read from the list at each question, by row.
class FolderItemAccessible final : public QAccessibleInterface
{
public:
    FolderItemAccessible(FolderList* list, int row) : m_list(list), m_row(row) {}

    bool isValid() const override
    {
        return m_list && m_row < m_list->count() && std::size_t(m_row) < m_list->rows().size();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::TreeItem; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const FolderRow& row = m_list->rows()[std::size_t(m_row)];
        if (kind == QAccessible::Name)
            return qt(row.name);
        if (kind == QAccessible::Description)
            return qt(row.state);
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = m_list->visualItemRect(m_list->item(m_row));
        return QRect(m_list->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const FolderRow& row = m_list->rows()[std::size_t(m_row)];
        state.selectable = true;
        state.focusable = true;
        state.selected = m_list->item(m_row)->isSelected();
        state.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
        state.active = state.focused;
        // An open folder shows the folders below it; a closed one shows them once opened.
        state.expandable = true;
        state.expanded = row.open;
        state.collapsed = !row.open;
        const QRect shown = m_list->visualItemRect(m_list->item(m_row));
        state.offscreen = !m_list->viewport()->rect().intersects(shown);
        return state;
    }

private:
    QPointer<FolderList> m_list;
    int m_row;
};

// The folder list as a tree whose items are its rows, one child per row.
class FolderListAccessible final : public QAccessibleWidget
{
public:
    explicit FolderListAccessible(FolderList* list) : QAccessibleWidget(list, QAccessible::Tree) {}
    ~FolderListAccessible() override { renew(); }

    FolderListAccessible(const FolderListAccessible&) = delete;
    FolderListAccessible& operator=(const FolderListAccessible&) = delete;

    int childCount() const override { return list()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        if (std::size_t(index) >= m_items.size())
            m_items.resize(std::size_t(index) + 1, 0);
        QAccessible::Id& id = m_items[std::size_t(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new FolderItemAccessible(list(), index));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* item) const override
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] != 0 && QAccessible::accessibleInterface(m_items[i]) == item)
                return int(i);
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        QListWidgetItem* item = list()->itemAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return item ? child(list()->row(item)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return list()->hasFocus() ? child(list()->currentRow()) : nullptr;
    }

    void renew()
    {
        for (const QAccessible::Id id : m_items) {
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
        }
        m_items.clear();
    }

private:
    FolderList* list() const { return static_cast<FolderList*>(widget()); }

    // The ids of the rows' interfaces, made when first asked for; 0 where none was made yet.
    mutable std::vector<QAccessible::Id> m_items;
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // A plain top-level widget would be a bare "filler": the save dialog is announced as a dialog.
    if (className == QLatin1String("tamberly::QtSaveDialog"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    if (className == QLatin1String("tamberly::FolderList"))
        return new FolderListAccessible(static_cast<FolderList*>(object));
    return nullptr;
}

} // namespace

void installSaveDialogAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

void renewFolderItems(FolderList* list)
{
    if (auto* accessible = dynamic_cast<FolderListAccessible*>(QAccessible::queryAccessibleInterface(list)))
        accessible->renew();
}

} // namespace tamberly
