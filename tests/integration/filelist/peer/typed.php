<?php
// A list that names an external DTD beside it.
header('Content-Type: text/xml');
echo "<?xml version=\"1.0\"?>\n<!DOCTYPE files SYSTEM \"dtd/files.dtd\">\n";
echo "<files><file>&prefix;a.txt</file><file size=\"5\">b.txt</file></files>\n";
