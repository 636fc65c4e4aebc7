<?php
// Test peer: a body of ?n= bytes sent in flushed pieces without Content-Length;
// php -S ends such a body by closing the connection.
header('Content-Type: application/octet-stream');
$left = (int) ($_GET['n'] ?? 0);
while ($left > 0) {
    $piece = min($left, 7000);
    echo str_repeat('c', $piece);
    flush();
    $left -= $piece;
}
