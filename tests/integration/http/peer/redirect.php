<?php
// Test peer: ?to=<location> answers 302 with that Location (and ?code= another
// redirect code); otherwise it tells the method, the length of the body it
// received, its content type and the form field "v".
if (isset($_GET['to'])) {
    $code = isset($_GET['code']) ? (int) $_GET['code'] : 302;
    header('Location: ' . $_GET['to'], true, $code);
    echo 'moving on';
    exit;
}
header('Content-Type: text/plain');
echo $_SERVER['REQUEST_METHOD'] . ' ' . ($_SERVER['CONTENT_LENGTH'] ?? '0') . ' ' . ($_SERVER['CONTENT_TYPE'] ?? '')
    . (isset($_POST['v']) ? ' v=' . $_POST['v'] : '');
