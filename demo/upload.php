<?php
// Demo upload script: stands in for the customer's script that receives the
// service's uploads. It takes the multipart post with the file field "AIRFile"
// and the value field "idHeadquarters", keeps the file in <data>/received/ and
// appends one JSON line per request to <data>/journal.log.
//
// Data folder: $ZSR_DEMO_DATA (ending in "/"), else demo/data/ beside this script.
// Tests steer the answers through <data>/control/upload-status: one HTTP status
// per line, each post takes (and removes) the first line; none left means 200.

declare(strict_types=1);

require_once __DIR__ . '/lib/demo_data.php';

function next_upload_status(): int
{
    $path = data_folder() . 'control/upload-status';
    if (!is_file($path)) {
        return 200;
    }
    $handle = fopen($path, 'r+');
    if ($handle === false) {
        return 200;
    }
    flock($handle, LOCK_EX);
    $lines = preg_split('/\r?\n/', stream_get_contents($handle));
    $lines = array_values(array_filter($lines, fn ($line) => trim($line) !== ''));
    $status = 200;
    if ($lines) {
        $status = (int) trim(array_shift($lines));
        ftruncate($handle, 0);
        rewind($handle);
        fwrite($handle, $lines ? implode("\n", $lines) . "\n" : '');
    }
    flock($handle, LOCK_UN);
    fclose($handle);
    if (!$lines) {
        @unlink($path);
    }
    return ($status >= 100 && $status <= 599) ? $status : 200;
}

// The posted filename is the client's full path; only the text after its last
// "/" or "\" names the file here, so no posted name can leave received/.
function base_name(string $path): string
{
    $cut = max(strrpos($path, '/'), strrpos($path, '\\'));
    $name = $cut === false ? $path : substr($path, $cut + 1);
    return ($name === '.' || $name === '..' || str_contains($name, "\0")) ? '' : $name;
}

function answer(int $status, string $text): void
{
    http_response_code($status);
    header('Content-Type: text/plain');
    echo $text;
}

$record = [
    'script' => 'upload',
    'method' => $_SERVER['REQUEST_METHOD'] ?? '',
    'query' => $_SERVER['QUERY_STRING'] ?? '',
];

if (($record['method'] === 'GET') && isset($_GET['test'])) {
    $record['action'] = 'test';
    $record['status'] = 200;
    journal($record);
    answer(200, 'OK');
    exit;
}

if ($record['method'] !== 'POST') {
    $record['status'] = 405;
    journal($record);
    answer(405, 'Only POST uploads and ?test=1 are served here');
    exit;
}

$record['fields'] = (object) $_POST;
$files = [];
foreach ($_FILES as $field => $file) {
    if (is_array($file['name'])) {
        continue;  // array fields are not part of the dialogue
    }
    $entry = [
        'filename' => $file['full_path'] ?? $file['name'],
        'size' => $file['size'],
        'content_type' => $file['type'],
        'error' => $file['error'],
    ];
    if ($file['error'] === UPLOAD_ERR_OK) {
        $entry['sha256'] = hash_file('sha256', $file['tmp_name']);
    }
    $files[$field] = $entry;
}
$record['files'] = (object) $files;

$status = next_upload_status();
$id = $_POST['idHeadquarters'] ?? '';
$upload = $_FILES['AIRFile'] ?? null;

if ($status !== 200) {
    $text = "Demo failure $status";
} elseif ($upload === null || is_array($upload['name'])) {
    $text = "Received no file for $id";
} elseif ($upload['error'] !== UPLOAD_ERR_OK) {
    // Too big for upload_max_filesize / post_max_size, cut off, ...
    $status = 500;
    $text = "Upload failed with PHP upload error {$upload['error']}";
} else {
    $name = base_name($upload['full_path'] ?? $upload['name']);
    if ($name === '') {
        $status = 400;
        $text = 'Refused file name';
    } elseif (!move_uploaded_file($upload['tmp_name'], sub_folder('received') . $name)) {
        $status = 500;
        $text = "Could not store $name";
    } else {
        $text = "Received $name ({$upload['size']} bytes) for $id";
    }
}

$record['status'] = $status;
journal($record);
answer($status, $text);
