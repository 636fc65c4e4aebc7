<?php
// A failing script: an HTML error page is parsed like any answer.
http_response_code(500);
echo "<html><body><p>Internal error<br></p></body></html>";
