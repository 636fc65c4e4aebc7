# Sourced by the wrappers that run a local peer around a test program.

# A port on the loopback address $1 (127.0.0.1 or [::1]) where nobody listens now.
free_port() {
  php -r '$s = stream_socket_server("tcp://'"$1"':0"); $n = stream_socket_get_name($s, false);
          echo substr($n, strrpos($n, ":") + 1);'
}

# Waits up to ten seconds for a peer to listen on $1:$2.
wait_for_port() {
  for _ in $(seq 100); do
    php -r "exit(@stream_socket_client('tcp://$1:$2') ? 0 : 1);" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
