<?php
// An upload script that takes the post and then answers without end.
header('Content-Type: text/plain');
$chunk = str_repeat("still answering ", 4096);
while (true) {
    echo $chunk;
    flush();
}
