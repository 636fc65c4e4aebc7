<?php
// A download script that answers every confirmation at length: 10,000 bytes
// that begin with the name. It lists present.txt and fetched.txt and hands
// out fetched.txt.
header('Content-Type: text/plain');
if (isset($_GET['getFileList'])) {
    header('Content-Type: text/xml');
    echo '<files><file size="7">present.txt</file><file size="7">fetched.txt</file></files>';
} elseif (isset($_GET['getFile'])) {
    echo 'fetched';
} elseif (isset($_GET['confirmFile'])) {
    $text = 'Confirmed ' . $_GET['confirmFile'] . ' ';
    echo substr(str_repeat($text, intdiv(10000, strlen($text)) + 1), 0, 10000);
}
