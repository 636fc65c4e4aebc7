<?php
// Demo download script: stands in for the customer's script that publishes
// files to the service. It lists <data>/outbox/ as an XML file list, hands out
// one file per ?getFile= and moves a file to <data>/delivered/ on ?confirmFile=.
// One JSON line per request goes to <data>/journal.log.
//
// Data folder: $ZSR_DEMO_DATA (ending in "/"), else demo/data/ beside this script.
// Control files in <data>/control/ steer the answers for tests:
//   list-status, list-body  status and verbatim body of ?getFileList=1 (kept until removed)
//   getfile-cut             N: the next ?getFile= announces the full length but sends
//                           only N bytes, then ends (the control file is used up)
//   getfile-hold            N: every ?getFile= sends N bytes, then waits while this
//                           control file exists (at most a minute), then goes on
//   getfile-location        an address: a ?getFile= of a name that outbox/ does not hold
//                           answers 302 with it (kept until removed)

declare(strict_types=1);

require_once __DIR__ . '/lib/demo_data.php';

function control(string $name): ?string
{
    $path = data_folder() . 'control/' . $name;
    return is_file($path) ? (string) file_get_contents($path) : null;
}

// A name the script serves must stay inside outbox/.
function safe_name(string $name): bool
{
    return $name !== '' && !str_contains($name, '/') && !str_contains($name, '\\')
        && !str_contains($name, '..') && !str_contains($name, "\0");
}

function answer(array $record, int $status, string $text, string $type = 'text/plain'): void
{
    $record['status'] = $status;
    journal($record);
    http_response_code($status);
    header("Content-Type: $type");
    echo $text;
}

function file_list(): string
{
    $names = [];
    foreach (scandir(sub_folder('outbox')) as $name) {
        if (is_file(data_folder() . 'outbox/' . $name)) {
            $names[] = $name;
        }
    }
    sort($names, SORT_STRING);
    $xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>\n";
    foreach ($names as $name) {
        $size = filesize(data_folder() . 'outbox/' . $name);
        $xml .= '<file size="' . $size . '">' . htmlspecialchars($name, ENT_XML1 | ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8')
            . "</file>\n";
    }
    return $xml . "</files>\n";
}

// Waits while the hold control file exists, for at most a minute.
function wait_for_release(): void
{
    $deadline = microtime(true) + 60;
    while (control('getfile-hold') !== null && microtime(true) < $deadline) {
        clearstatcache();
        usleep(50000);
    }
}

// Sends the file in pieces with output buffering off, so a large file never
// sits in memory. With a cut of N bytes only the first N go out; with a hold
// at H bytes the sending stops there until the hold is released.
function stream_file(string $path, ?int $cut, ?int $hold): void
{
    while (ob_get_level() > 0) {
        ob_end_clean();
    }
    $handle = fopen($path, 'rb');
    $left = $cut ?? PHP_INT_MAX;
    $sent = 0;
    while ($left > 0 && !feof($handle)) {
        if ($hold !== null && $sent >= $hold) {
            wait_for_release();
            $hold = null;
        }
        $want = (int) min(65536, $left);
        if ($hold !== null) {
            $want = (int) min($want, $hold - $sent);
        }
        $piece = fread($handle, $want);
        if ($piece === false || $piece === '') {
            break;
        }
        echo $piece;
        flush();
        $left -= strlen($piece);
        $sent += strlen($piece);
    }
    fclose($handle);
}

$record = [
    'script' => 'download',
    'method' => $_SERVER['REQUEST_METHOD'] ?? '',
    'query' => $_SERVER['QUERY_STRING'] ?? '',
];

if (isset($_GET['test'])) {
    $record['action'] = 'test';
    answer($record, 200, 'OK');
} elseif (isset($_GET['getFileList'])) {
    $record['action'] = 'getFileList';
    $status = control('list-status');
    $body = control('list-body');
    answer($record, $status === null ? 200 : (int) trim($status), $body ?? file_list(), 'text/xml');
} elseif (isset($_GET['getFile'])) {
    $name = (string) $_GET['getFile'];
    $record += ['action' => 'getFile', 'name' => $name, 'size' => (string) ($_GET['size'] ?? '')];
    $path = data_folder() . 'outbox/' . $name;
    $location = control('getfile-location');
    if (!safe_name($name)) {
        answer($record, 400, 'Refused file name');
    } elseif (!is_file($path) && $location !== null) {
        $record['location'] = trim($location);
        header('Location: ' . trim($location), true, 302);
        answer($record, 302, 'Moved');
    } elseif (!is_file($path)) {
        answer($record, 404, "No file $name");
    } else {
        $cutText = control('getfile-cut');
        $cut = null;
        if ($cutText !== null) {
            @unlink(data_folder() . 'control/getfile-cut');
            $cut = max(0, (int) trim($cutText));
            $record['cut'] = $cut;
        }
        $holdText = control('getfile-hold');
        $hold = $holdText === null ? null : max(0, (int) trim($holdText));
        if ($hold !== null) {
            $record['hold'] = $hold;
        }
        $record['status'] = 200;
        journal($record);
        header('Content-Type: application/octet-stream');
        header('Content-Length: ' . filesize($path));
        stream_file($path, $cut, $hold);
    }
} elseif (isset($_GET['confirmFile'])) {
    $name = (string) $_GET['confirmFile'];
    $record += ['action' => 'confirmFile', 'name' => $name];
    if (!safe_name($name)) {
        answer($record, 400, 'Refused file name');
    } elseif (is_file(data_folder() . 'outbox/' . $name)
        && rename(data_folder() . 'outbox/' . $name, sub_folder('delivered') . $name)) {
        answer($record, 200, "Confirmed $name");
    } else {
        answer($record, 200, "Already confirmed $name");
    }
} else {
    answer($record, 400, 'Unknown request');
}
