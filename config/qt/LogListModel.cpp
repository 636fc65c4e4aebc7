// Rows of a log list, read on demand.
#include "config/qt/LogListModel.h"

#include <climits>

namespace zsr::config::qt {

void LogListModel::SetLineCount(size_t count)
{
    beginResetModel();
    m_count = count > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant LogListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The file's 8-bit text, shown as the desktop's own encoding reads it.
    return QString::fromLocal8Bit(m_form.LogLine(m_side, static_cast<size_t>(index.row())));
}

}  // namespace zsr::config::qt
