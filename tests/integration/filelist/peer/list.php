<?php
// The file list as a download script publishes it.
header('Content-Type: text/xml');
echo "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>\n";
echo "  <file size=\"12\">report.txt</file>\n";
echo "  <file size=\" 3 \">  caf\xC3\xA9 &amp; co.txt </file>\n";
echo "</files>\n";
