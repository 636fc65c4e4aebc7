<?php
// The demo scripts' shared data folder and request journal.
//
// Data folder: $ZSR_DEMO_DATA (ending in "/"), else demo/data/ beside the scripts.

declare(strict_types=1);

function data_folder(): string
{
    $folder = getenv('ZSR_DEMO_DATA');
    if ($folder === false || $folder === '') {
        $folder = dirname(__DIR__) . '/data/';
    }
    if (substr($folder, -1) !== '/') {
        $folder .= '/';
    }
    return $folder;
}

function sub_folder(string $name): string
{
    $folder = data_folder() . $name . '/';
    if (!is_dir($folder)) {
        @mkdir($folder, 0777, true);
    }
    return $folder;
}

function journal(array $record): void
{
    $flags = JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE | JSON_INVALID_UTF8_SUBSTITUTE;
    sub_folder('');
    file_put_contents(data_folder() . 'journal.log', json_encode($record, $flags) . "\n", FILE_APPEND | LOCK_EX);
}
