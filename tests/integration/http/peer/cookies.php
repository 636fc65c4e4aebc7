<?php
// Test peer: sets cookies on ?set=1 and answers with the Cookie header it got.
if (isset($_GET['set'])) {
    header('Set-Cookie: session=abc123; path=/', false);
    header('Set-Cookie: private=1; path=/; secure', false);
    header('Set-Cookie: short=1; path=/; max-age=3600', false);
}
header('Content-Type: text/plain');
echo $_SERVER['HTTP_COOKIE'] ?? '';
