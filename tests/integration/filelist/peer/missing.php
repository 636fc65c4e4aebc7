<?php
// A script that answers with a 404 page of its own.
http_response_code(404);
echo "<html><head><title>404 Not Found</title></head><body>gone</body></html>";
