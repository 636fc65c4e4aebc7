// Rows parsed on demand.
#include "tray/qt/LogRowsModel.h"

#include <climits>

namespace zsr::tray::qt {

int LogRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_model.RowCount() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_model.RowCount());
}

int LogRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant LogRowsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const LogEntry row = m_model.Row(static_cast<size_t>(index.row()));
    const std::string& text = index.column() == 0 ? row.Time : index.column() == 1 ? row.Title : row.Description;
    return QString::fromLocal8Bit(text);
}

QVariant LogRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kColumns[] = {"Time", "Title", "Description"};
    return section >= 0 && section < 3 ? QString::fromLatin1(kColumns[section]) : QVariant();
}

}  // namespace zsr::tray::qt
