#!/bin/bash
# The tray's two views only draw and report clicks: no file under tray/win32
# or tray/qt reads the service's state, builds the menu's items, picks an
# icon, chooses a command or names a log or the configuration program, nor
# loads a log or spells what the log window says (its column titles, the
# reason a log cannot be shown, the save dialog's types, the printer's
# message). Those are the presenters' (tray/TrayPresenter,
# tray/logwindow/LogWindowPresenter). Prints each offending line and exits 1
# when one is found.
set -euo pipefail
cd "$(dirname "$0")/.."

# The presenter's own calls and texts.
pattern='ReadServiceState|PublishedStateOf|ServiceStateChannel|ServiceStatePublisher|PopupMenu1Items|DefaultTrayCommand|TrayIconFor|TrayCommand::|TrayPresenter|btnLogUploadClick|btnLogDownClick|Configurare1Click|"Log upload"|"Log download"|Upload\.log|Download\.log|ZOFASentrelConfig'
# The log window presenter's: the log's loading and the window's texts.
pattern+='|FromFile|LogWindowModel|LogFileReader|ReadWholeFile|"Time"|"Title"|"Description"|This log cannot be shown|CSV File|printer currently selected'

if hits=$(git grep -n -E "$pattern" -- tray/win32 tray/qt); then
  echo "$hits" | sed 's/^/A tray view decides what the presenter decides: /' >&2
  exit 1
fi
echo "Tray views: they draw and report clicks; the decisions and the texts are the presenters'."
