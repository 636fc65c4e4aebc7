// Rows read on demand.
#include "tray/qt/LogRowsModel.h"

#include <climits>

namespace zsr::tray::qt {

// Presents the presenter's rows as a flat Qt table without keeping any cell text. Both setters
// wrap their change in a model reset, which tells attached views to ask for everything again.
void LogRowsModel::SetTitles(QStringList titles)
{
    beginResetModel();
    m_titles = std::move(titles);
    endResetModel();
}

void LogRowsModel::SetRowCount(size_t count)
{
    beginResetModel();
    // Qt counts rows in int, so a larger count is cut to INT_MAX.
    m_rowCount = count > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    endResetModel();
}

int LogRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rowCount; }

int LogRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant LogRowsModel::data(const QModelIndex& index, int role) const
{
    // The column is checked against the row's fixed three cells, not the titles, because it
    // indexes that array below.
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= static_cast<int>(kLogColumnCount))
        return {};
    const LogRow row = m_rows.Row(static_cast<size_t>(index.row()));
    return QString::fromLocal8Bit(row[static_cast<size_t>(index.column())]);
}

QVariant LogRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titles.size())
        return {};
    return m_titles[section];
}

}  // namespace zsr::tray::qt
