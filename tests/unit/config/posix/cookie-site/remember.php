<?php
// Answers 404 and hands out a session cookie to a client that brings none,
// and 200 to one that brings it back.
if (($_COOKIE['zsr_session'] ?? '') === 'kept') {
    echo 'OK';
    exit;
}
setcookie('zsr_session', 'kept');
http_response_code(404);
echo 'no cookie yet';
